// The second reading for a build made without ZXing-cpp (-DTIEBA_ZXING=OFF): there is
// none, and invitations come from ZBar alone.
#include "screen/invitation.h"
#include "screen/scan.h"
#include "screen/second_scan.h"

namespace tieba {

std::vector<std::string> read_qr_codes(const GreyImage&) { return {}; }

std::vector<std::string> invitations_in(const GreyImage& image, const FurtherReadings&) {
  return invitations(scan_symbols(image));
}

// The one reading is followed by the check that the further ones would
// make between them.
std::vector<ReadCode> invitation_codes_in(const GreyImage& image, Interrupts& interrupts,
                                          const FurtherReadings&) {
  std::vector<ReadCode> found = invitation_codes(scan_codes(image));
  interrupts.throw_if_pending();
  return found;
}

std::vector<std::string> invitations_in(const GreyImage& image, Interrupts& interrupts,
                                        const FurtherReadings& further) {
  return texts_of(invitation_codes_in(image, interrupts, further));
}

}  // namespace tieba
