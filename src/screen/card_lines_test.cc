#include "screen/card_lines.h"
