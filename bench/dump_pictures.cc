// Writes the generated recall sets to a folder, for reading them with another
// program side by side with this one's benchmarks:
//   tieba_dump_pictures FOLDER
// FOLDER/posted/, FOLDER/distorted/, FOLDER/group/ and FOLDER/posted_free/,
// FOLDER/photo_free/, FOLDER/group_free/ (the pictures without a code) hold
// the pictures; FOLDER/truth.tsv names each file with its set, its kind and
// the codes' texts, one a column (none without a code). FOLDER/cards/ holds
// the group cards with real text, and FOLDER/cards.tsv what each code's card
// says: file, kind, post date, held out (1: not for tuning), then per code
// its text, name line, validity line, group name and date, one a column.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testing/pictures/cards.h"
#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/group_pictures.h"
#include "testing/pictures/posted_pictures.h"

namespace {

void write(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
  namespace testing = tieba::testing;
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::ofstream truth(folder / "truth.tsv");
  auto note = [&](const std::string& file, const char* set, const char* kind,
                  const std::vector<std::string>& data, const std::string& body) {
    write(folder / file, body);
    truth << file << '\t' << set << '\t' << kind;
    for (const std::string& text : data) truth << '\t' << text;
    truth << '\n';
  };
  char name[32];
  for (unsigned seed = 0; seed < testing::posted_set_size; ++seed) {
    const testing::PostedPicture picture = testing::posted_invitation(seed);
    std::snprintf(name, sizeof name, "posted/%03u.jpg", seed);
    note(name, "posted", testing::kind_name(picture.kind), {picture.data}, picture.jpeg);
  }
  for (unsigned seed = 0; seed < testing::distorted_set_size; ++seed) {
    const testing::HardPicture picture = testing::hard_invitation(seed);
    std::snprintf(name, sizeof name, "distorted/%03u.jpg", seed);
    note(name, "distorted", "distorted", {picture.data}, picture.jpeg);
  }
  for (unsigned index = 0; index < 100; ++index) {
    const testing::PostedPicture picture = testing::posted_without_code(index);
    std::snprintf(name, sizeof name, "posted_free/%03u.jpg", index);
    note(name, "posted_free", testing::kind_name(picture.kind), {}, picture.jpeg);
    std::snprintf(name, sizeof name, "photo_free/%03u.jpg", index);
    note(name, "photo_free", "photo", {}, testing::photo_without_code(index));
  }
  // The benchmark's held-out seeds too: twice the test's.
  auto group = [&](const char* set, const testing::GroupPicture& picture, unsigned seed) {
    const bool png = picture.body.rfind("\x89PNG", 0) == 0;
    std::snprintf(name, sizeof name, "%s/%03u.%s", set, seed, png ? "png" : "jpg");
    note(name, set, testing::kind_name(picture.kind), picture.data, picture.body);
  };
  for (unsigned seed = 0; seed < 3 * testing::group_set_size; ++seed) {
    group("group", testing::group_invitation(seed), seed);
    group("group_free", testing::group_without_code(seed), seed);
  }
  std::ofstream cards(folder / "cards.tsv");
  const std::vector<std::string> held_out = testing::held_out_card_kinds();
  for (unsigned seed = 0; seed < 2 * testing::card_tuning_seeds; ++seed) {
    const testing::CardPicture card = testing::card_picture(seed);
    const bool png = card.body.rfind("\x89PNG", 0) == 0;
    std::snprintf(name, sizeof name, "cards/%03u.%s", seed, png ? "png" : "jpg");
    write(folder / name, card.body);
    const bool tuning = seed < testing::card_tuning_seeds &&
                        std::find(held_out.begin(), held_out.end(), card.kind) == held_out.end();
    cards << name << '\t' << card.kind << '\t' << card.post_date << '\t' << !tuning;
    for (const testing::CardTruth& code : card.codes) {
      std::string name_line = code.name_line;
      std::replace(name_line.begin(), name_line.end(), '\n', '|');
      cards << '\t' << code.invitation << '\t' << name_line << '\t' << code.validity_line << '\t'
            << code.group_name << '\t' << code.valid_until;
    }
    cards << '\n';
  }
  return truth && cards ? 0 : 1;
}
