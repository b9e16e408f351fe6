// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison of a file with what was read, and the blank check.
#include "device/vertailu.h"

#include <gtest/gtest.h>

#include <memory>

namespace sirutin {

void PrintTo(const Ero& e, std::ostream* virta) {
  *virta << std::hex << e.osoite << ": " << e.odotettu << " " << e.luettu << (e.tavu ? " B" : "");
}

namespace {

TEST(Erot, OnlyLocationsBothSetAndInAddressOrder) {
  auto tiedosto = std::make_unique<OhjelmoijaTila>();
  auto siru = std::make_unique<OhjelmoijaTila>();
  auto aseta = [](MuistiPaikka& a, MuistiPaikka& b, int16_t x, int16_t y) {
    a = {x, true};
    b = {y, true};
  };
  aseta(tiedosto->DataMuisti[2], siru->DataMuisti[2], 0x12, 0x3F12);  // equal in the low byte
  aseta(tiedosto->DataMuisti[3], siru->DataMuisti[3], 0x12, 0x13);
  aseta(tiedosto->OhjelmaMuisti[0x1FFF], siru->OhjelmaMuisti[0x1FFF], 0x2FFF, 0);
  aseta(tiedosto->OhjelmaMuisti[4], siru->OhjelmaMuisti[4], 0x0105, 0x0105);
  aseta(tiedosto->OhjelmaMuisti[5], siru->OhjelmaMuisti[5], 0x4005, 0x0005);  // bit 14 counts
  aseta(tiedosto->KonfigMuisti[1], siru->KonfigMuisti[1], 0x000B, 0x3F8F);
  aseta(tiedosto->KonfigMuisti[7], siru->KonfigMuisti[7], 0x3B72, 0x3F72);
  tiedosto->OhjelmaMuisti[6] = {0x0106, true};  // not read: not compared
  siru->OhjelmaMuisti[7] = {0x0107, true};      // not in the file: not compared
  siru->KonfigMuisti[6] = {0x09A0, true};

  const std::vector<Ero> odotettu{
      {0x0005, 0x4005, 0x0005, false}, {0x1FFF, 0x2FFF, 0x0000, false},
      {0x2001, 0x000B, 0x3F8F, false}, {0x2007, 0x3B72, 0x3F72, false},
      {0x2103, 0x12, 0x13, true},
  };
  EXPECT_EQ(Erot(*tiedosto, *siru), odotettu);
  EXPECT_TRUE(Erot(*tiedosto, *tiedosto).empty());
}

TEST(EiTyhjät, ErasedValuesPerMemoryAndTheDeviceIdPassedOver) {
  auto siru = std::make_unique<OhjelmoijaTila>();
  for (auto& p : siru->OhjelmaMuisti) p = {0x3FFF, true};
  for (auto& p : siru->KonfigMuisti) p = {0x3FFF, true};
  for (auto& p : siru->DataMuisti) p = {0xFF, true};
  siru->KonfigMuisti[6] = {0x09A0, true};
  siru->DataMuisti[0] = {0x3FFF, true};  // undefined high bits of an erased byte
  EXPECT_TRUE(EiTyhjät(*siru).empty());

  siru->OhjelmaMuisti[0] = {0, true};  // a protected word
  siru->KonfigMuisti[7] = {0x3F31, true};
  siru->DataMuisti[255] = {0x00FE, true};
  siru->OhjelmaMuisti[1] = {0x1234, false};  // not read
  const std::vector<Ero> odotettu{
      {0x0000, 0x3FFF, 0, false}, {0x2007, 0x3FFF, 0x3F31, false}, {0x21FF, 0xFF, 0xFE, true}};
  EXPECT_EQ(EiTyhjät(*siru), odotettu);
}

}  // namespace
}  // namespace sirutin
