// SPDX-License-Identifier: GPL-3.0-or-later
// The one Finnish text of each failure code, and which codes are the port's.

#include <gtest/gtest.h>

#include "state/virhe.h"

namespace sirutin {
namespace {

TEST(VirheTeksti, JokaisellaKoodillaOnOmaTekstinsä) {
  EXPECT_EQ(VirheTeksti({Virhekoodi::EiPorttia}),
            "Sarjaportti ei ole käytettävissä, valitse toinen portti.");
  EXPECT_EQ(VirheTeksti({Virhekoodi::EiValittuaPorttia}),
            "Valitsemaasi sarjaporttia ei voi käyttää, valitse toinen portti.");
  EXPECT_TRUE(PortinVirhe(Virhekoodi::EiPorttia));
  EXPECT_TRUE(PortinVirhe(Virhekoodi::EiValittuaPorttia));
}

}  // namespace
}  // namespace sirutin
