// SPDX-License-Identifier: GPL-3.0-or-later
#include "hex/lataa.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "hex_apu.h"

namespace sirutin {
namespace {

using namespace std::string_literals;
using testi::Asetetut;
using testi::Paikka;

struct Lataus {
  OhjelmoijaTila tila;
  testi::Kirjaaja viestit;
  bool tulos = false;
};

Lataus Lataa(const std::string& teksti) {
  Lataus lataus;
  std::istringstream virta(teksti);
  lataus.tulos = LataaVirrasta(lataus.tila, lataus.viestit, virta);
  return lataus;
}

// The outcome of a load: the result, the messages shown, and every set entry.
struct Odotus {
  bool tulos;
  std::vector<std::string> viestit;
  std::vector<Paikka> asetetut;
};

void Tarkista(const Lataus& lataus, const Odotus& odotus) {
  EXPECT_EQ(lataus.tulos, odotus.tulos);
  EXPECT_EQ(lataus.viestit.virheet, odotus.viestit);
  EXPECT_EQ(Asetetut(lataus.tila), odotus.asetetut);
}

const std::vector<std::string> kEi{};
const std::vector<std::string> kMuoto{kVirheellinenMuoto};
const std::vector<std::string> kSumma{kVirheellinenSumma};

// --- Line ends ---------------------------------------------------------------

struct RiviTapaus {
  const char* nimi;
  std::string teksti;
  Odotus odotus;
};

void PrintTo(const RiviTapaus& tapaus, std::ostream* os) {
  *os << tapaus.nimi;
}

class Rivinloput : public ::testing::TestWithParam<RiviTapaus> {};

TEST_P(Rivinloput, LineEndsAtCrLfCrOrLfAlone) {
  Tarkista(Lataa(GetParam().teksti), GetParam().odotus);
}

const std::vector<Paikka> kMolemmat{{'O', 0, 0x2805}, {'K', 7, 0x3F72}};
const std::vector<Paikka> kEnsimmäinen{{'O', 0, 0x2805}};

INSTANTIATE_TEST_SUITE_P(
    Loader, Rivinloput,
    ::testing::Values(
        RiviTapaus{"CrLf",
                   ":020000000528D1\r\n:02400E00723FFF\r\n:00000001FF\r\n",
                   {true, kEi, kMolemmat}},
        RiviTapaus{"Cr", ":020000000528D1\r:02400E00723FFF\r:00000001FF\r", {true, kEi, kMolemmat}},
        RiviTapaus{"Lf", ":020000000528D1\n:02400E00723FFF\n:00000001FF\n", {true, kEi, kMolemmat}},
        RiviTapaus{
            "Mixed", ":020000000528D1\n:02400E00723FFF\r:00000001FF\r\n", {true, kEi, kMolemmat}},
        // The final terminator does not start an empty line: the end is reached.
        RiviTapaus{"LfNoEofRecord", ":020000000528D1\n:02400E00723FFF\n", {true, kEi, kMolemmat}},
        RiviTapaus{
            "NoFinalTerminator", ":020000000528D1\r\n:02400E00723FFF", {true, kEi, kMolemmat}},
        RiviTapaus{"EmptyLineCrLf",
                   ":020000000528D1\r\n\r\n:02400E00723FFF\r\n",
                   {false, kMuoto, kEnsimmäinen}},
        RiviTapaus{
            "EmptyLineLf", ":020000000528D1\n\n:02400E00723FFF\n", {false, kMuoto, kEnsimmäinen}},
        RiviTapaus{
            "EmptyLineCr", ":020000000528D1\r\r:02400E00723FFF\r", {false, kMuoto, kEnsimmäinen}},
        RiviTapaus{"CrLfThenLf",
                   ":020000000528D1\r\n\n:02400E00723FFF\r\n",
                   {false, kMuoto, kEnsimmäinen}},
        // LF CR is two terminators with an empty line between them.
        RiviTapaus{"LfCr", ":020000000528D1\n\r:02400E00723FFF\n", {false, kMuoto, kEnsimmäinen}},
        RiviTapaus{"OnlyTerminator", "\r\n", {false, kMuoto, {}}},
        RiviTapaus{"LeadingBlank",
                   ":020000000528D1\r\n :02400E00723FFF\r\n",
                   {false, kMuoto, kEnsimmäinen}},
        RiviTapaus{"EmptyFile", "", {true, kEi, {}}}),
    [](const auto& info) { return std::string(info.param.nimi); });

// The file is read in blocks: a CR LF pair, a line or a lone CR split between
// two blocks must read the same. A count-0 record can be padded to any length
// (its checksum is its last two characters), which moves the terminator across
// every position near the 64 KiB block boundary.
TEST(Loader, LineEndsAcrossReadBlocks) {
  for (const char* loppu : {"\r\n", "\r", "\n"}) {
    for (std::size_t pituus = 65530; pituus <= 65540; ++pituus) {
      const std::string täyte = ":00000000" + std::string(pituus - 11, 'x') + "00";
      const Lataus lataus = Lataa(täyte + loppu + ":020000000528D1" + loppu);
      ASSERT_TRUE(lataus.tulos) << pituus;
      ASSERT_EQ(Asetetut(lataus.tila), kEnsimmäinen) << pituus;
    }
  }
}

// --- Records: fields, windows, counts, checksums -----------------------------

class Tietueet : public ::testing::TestWithParam<RiviTapaus> {};

TEST_P(Tietueet, StoresWhatTheRecordSelects) {
  Tarkista(Lataa(GetParam().teksti), GetParam().odotus);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Tietueet,
    ::testing::Values(
        RiviTapaus{"LowerCase", ":02400e00723fff", {true, kEi, {{'K', 7, 0x3F72}}}},
        RiviTapaus{"BlankBeforeDigit", ":02000000 528D1", {true, kEi, {{'O', 0, 0x2805}}}},
        RiviTapaus{"TabBeforeDigit", ":02000000\t528D1", {true, kEi, {{'O', 0, 0x2805}}}},
        RiviTapaus{"BlankAfterDigit", ":020000005 28D1", {true, kEi, {{'O', 0, 0x2805}}}},
        RiviTapaus{"BlankInCount", ": 20000000528D1", {true, kEi, {{'O', 0, 0x2805}}}},
        RiviTapaus{"OtherCharEndsField", ":020000005G28D1", {true, kEi, {{'O', 0, 0x2805}}}},
        RiviTapaus{"OtherCharFirstReadsZero", ":02000000G528D6", {true, kEi, {{'O', 0, 0x2800}}}},
        RiviTapaus{"NulFirstReadsZero",
                   ":02000000\0"s
                   "528D6",
                   {true, kEi, {{'O', 0, 0x2800}}}},
        // The checksum is the line's last two characters, wherever the data end.
        RiviTapaus{"ChecksumFromLineEnd", ":020000000528XYD1", {true, kEi, {{'O', 0, 0x2805}}}},
        // Data come from fixed positions: word 1 takes the checksum characters
        // as its low byte and reads 0 beyond the line; the sum then fails, and
        // the words stay stored.
        RiviTapaus{"FixedDataPositions",
                   ":04000000112200",
                   {false, kSumma, {{'O', 0, 0x2211}, {'O', 1, 0x0000}}}},
        RiviTapaus{
            "BadChecksumKeepsWords", ":020000000528D2", {false, kSumma, {{'O', 0, 0x2805}}}}),
    [](const auto& info) { return std::string(info.param.nimi); });

INSTANTIATE_TEST_SUITE_P(
    OddCounts, Tietueet,
    ::testing::Values(
        RiviTapaus{"Count1OneWord", ":010000001122CC", {true, kEi, {{'O', 0, 0x2211}}}},
        RiviTapaus{"Count3OneWord", ":030000001122CA", {true, kEi, {{'O', 0, 0x2211}}}},
        RiviTapaus{"Count5ThreeWords",
                   ":0500000011223344556696",
                   {true, kEi, {{'O', 0, 0x2211}, {'O', 1, 0x4433}, {'O', 2, 0x6655}}}},
        RiviTapaus{"Count7ThreeWords",
                   ":0700000011223344556694",
                   {true, kEi, {{'O', 0, 0x2211}, {'O', 1, 0x4433}, {'O', 2, 0x6655}}}}),
    [](const auto& info) { return std::string(info.param.nimi); });

std::vector<Paikka> DataSanat(int alku, std::vector<int> arvot) {
  std::vector<Paikka> paikat;
  for (int arvo : arvot) paikat.push_back({'D', alku++, arvo});
  return paikat;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Tietueet,
    ::testing::Values(
        RiviTapaus{"ConfigurationWord", ":02400E00723FFF", {true, kEi, {{'K', 7, 0x3F72}}}},
        // The high bytes A1..18 are not stored but must be summed for the
        // checksum 66 to fit.
        RiviTapaus{"DataStoresLowBytes",
                   ":1042000011A122B233C344D455E566F67707881866",
                   {true, kEi, DataSanat(0, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88})}},
        RiviTapaus{
            "DataHighByteAboveSignedRange", ":02420000ABCD44", {true, kEi, {{'D', 0, 0xAB}}}},
        RiviTapaus{"DataEndOfWindow",
                   ":1043F0000100020003000400050006000700080099",
                   {true, kEi, DataSanat(248, {1, 2, 3, 4, 5, 6, 7, 8})}},
        RiviTapaus{"BetweenWindowsSkipped", ":024080003412F8", {true, kEi, {}}},
        RiviTapaus{"BetweenWindowsChecksumTested", ":024080003412F7", {false, kSumma, {}}},
        RiviTapaus{"EmptyDataRecord", ":0000000000", {true, kEi, {}}},
        RiviTapaus{"EmptyDataRecordChecksumTested", ":0000000001", {false, kSumma, {}}},
        RiviTapaus{"Type01WithCountIsData", ":020000013412B7", {true, kEi, {{'O', 0, 0x1234}}}},
        RiviTapaus{"ExtendedAddressIsData", ":020000040000FA", {true, kEi, {{'O', 0, 0x0000}}}},
        // Odd byte addresses: half words round to the even neighbour.
        RiviTapaus{"ByteAddress1", ":020001001122CA", {true, kEi, {{'O', 0, 0x2211}}}},
        RiviTapaus{"ByteAddress3", ":020003001122C8", {true, kEi, {{'O', 2, 0x2211}}}},
        RiviTapaus{"ByteAddress5", ":020005001122C6", {true, kEi, {{'O', 2, 0x2211}}}},
        RiviTapaus{"ByteAddress7", ":020007001122C4", {true, kEi, {{'O', 4, 0x2211}}}}),
    [](const auto& info) { return std::string(info.param.nimi); });

// Records the images cannot hold: nothing is stored outside them, and no word
// is stored in a form it does not have.
INSTANTIATE_TEST_SUITE_P(
    OutsideImages, Tietueet,
    ::testing::Values(
        RiviTapaus{"ProgramRunsPastEnd",
                   ":083FFC001122334455667701E0",
                   {true, kEi, {{'O', 0x1FFE, 0x2211}, {'O', 0x1FFF, 0x4433}}}},
        RiviTapaus{"ConfigurationRunsPastEnd",
                   ":08400C001122334455667701CF",
                   {true, kEi, {{'K', 6, 0x2211}, {'K', 7, 0x4433}, {'K', 8, 0x6655}}}},
        RiviTapaus{"DataRunsPastEnd",
                   ":1043FC0001020304050607080910111213141516FF",
                   {true, kEi, DataSanat(254, {0x01, 0x03})}},
        RiviTapaus{"NegativeAddressSkipped", ":048000003412785668", {true, kEi, {}}},
        RiviTapaus{"AddressFFFESkipped", ":02FFFE003412BB", {true, kEi, {}}},
        RiviTapaus{"NegativeAddressChecksumTested", ":048000003412785667", {false, kSumma, {}}},
        RiviTapaus{"ProgramWordAbove7FFF", ":0200040000807A", {false, kMuoto, {}}},
        RiviTapaus{"ConfigurationWordAbove7FFF", ":02400E00FFFFB2", {false, kMuoto, {}}},
        // A damaged line is a damaged line whatever its words read: the
        // checksum speaks first, and still nothing of it is stored.
        RiviTapaus{"ProgramWordAbove7FFFBadChecksum", ":0200040000807B", {false, kSumma, {}}},
        RiviTapaus{"ConfigurationWordAbove7FFFBadChecksum", ":02400E00FFFFB3", {false, kSumma, {}}},
        RiviTapaus{"SecondWordAbove7FFFBadChecksum",
                   ":020000000528D1\r\n:04000200112233F45E\r\n",
                   {false, kSumma, kEnsimmäinen}},
        // The second word lies past the image and is not stored, so its value
        // cannot harm: the record loads.
        RiviTapaus{
            "UnstoredWordAbove7FFF", ":043FFE00FF3FFFFF83", {true, kEi, {{'O', 0x1FFF, 0x3FFF}}}}),
    [](const auto& info) { return std::string(info.param.nimi); });

// --- End of file -------------------------------------------------------------

INSTANTIATE_TEST_SUITE_P(
    EndOfFile, Tietueet,
    ::testing::Values(
        RiviTapaus{"LinesAfterNotRead",
                   ":020000000528D1\r\n:00000001FF\r\nroska\r\n",
                   {true, kEi, kEnsimmäinen}},
        RiviTapaus{"RecordsAfterNotRead", ":00000001FF\r\n:020000000528D1\r\n", {true, kEi, {}}},
        RiviTapaus{"ChecksumNotTested", ":0000000100\r\n:020000000528D1\r\n", {true, kEi, {}}},
        // Byte address 1 and byte address -1 (0xFFFF) both round to word 0.
        RiviTapaus{"ByteAddress1", ":00000101FE\r\nroska\r\n", {true, kEi, {}}},
        RiviTapaus{"ByteAddressFFFF", ":00FFFF0101\r\nroska\r\n", {true, kEi, {}}},
        RiviTapaus{"WordAddress1IsNotEnd", ":00000201FD\r\nroska\r\n", {false, kMuoto, {}}},
        RiviTapaus{"Type01WithCountIsNotEnd",
                   ":020000013412B7\r\nroska\r\n",
                   {false, kMuoto, {{'O', 0, 0x1234}}}},
        RiviTapaus{"ExtendedAddressOverwritten",
                   ":020000040000FA\r\n:020000000528D1\r\n",
                   {true, kEi, kEnsimmäinen}},
        RiviTapaus{"FileEndWithoutRecord", ":020000000528D1\r\n", {true, kEi, kEnsimmäinen}}),
    [](const auto& info) { return std::string(info.param.nimi); });

// --- Counters ----------------------------------------------------------------

TEST(Loader, OhjelmaLoppuIsHighestAddressInAnyRecordOrder) {
  const std::string nouseva = ":02002000334467\r\n:020100001122CA\r\n:020002001122C9\r\n";
  const std::string laskeva = ":020100001122CA\r\n:02002000334467\r\n:020002001122C9\r\n";
  for (const std::string& teksti : {nouseva, laskeva}) {
    const Lataus lataus = Lataa(teksti);
    ASSERT_TRUE(lataus.tulos);
    EXPECT_EQ(lataus.tila.OhjelmaLoppu, 0x80) << teksti;
  }
}

TEST(Loader, DataMaaraCountsRepeatsAndSaturates) {
  const std::string tietue = ":1042000011A122B233C344D455E566F67707881866\r\n";
  Lataus kahdesti = Lataa(tietue + tietue);
  EXPECT_TRUE(kahdesti.tulos);
  EXPECT_EQ(kahdesti.tila.DataMaara, 16);
  EXPECT_EQ(kahdesti.tila.OhjelmaLoppu, 0);

  // 5000 records of 8 words: 40000 data words do not fit the 16-bit count.
  std::string monta;
  for (int i = 0; i < 5000; ++i) monta += tietue;
  Lataus paljon = Lataa(monta);
  EXPECT_TRUE(paljon.tulos);
  EXPECT_TRUE(paljon.viestit.virheet.empty());
  EXPECT_EQ(paljon.tila.DataMaara, 32767);
}

TEST(Loader, ClearsImagesAndCountersAndTouchesNothingElse) {
  Lataus lataus;
  for (auto& p : lataus.tila.OhjelmaMuisti) p = {0x1111, true};
  for (auto& p : lataus.tila.KonfigMuisti) p = {0x2222, true};
  for (auto& p : lataus.tila.DataMuisti) p = {0x33, true};
  lataus.tila.OhjelmaLoppu = 500;
  lataus.tila.DataMaara = 9;
  lataus.tila.DataLoppu = 63;
  lataus.tila.TavuMaara = 77;
  lataus.tila.PorttiNumero = 2;
  lataus.tila.OletusPolku = "/koti";
  lataus.tila.McuValinta = 3;
  lataus.tila.PalkkiMaksimi = 40;
  std::istringstream virta(":02400E00723FFF\r\n:00000001FF\r\n");
  ASSERT_TRUE(LataaVirrasta(lataus.tila, lataus.viestit, virta));
  EXPECT_EQ(Asetetut(lataus.tila), (std::vector<Paikka>{{'K', 7, 0x3F72}}));
  EXPECT_EQ(lataus.tila.OhjelmaMuisti[5].Arvo, 0);
  EXPECT_EQ(lataus.tila.OhjelmaLoppu, 0);
  EXPECT_EQ(lataus.tila.DataMaara, 0);
  EXPECT_EQ(lataus.tila.DataLoppu, 63);
  EXPECT_EQ(lataus.tila.TavuMaara, 77);
  EXPECT_EQ(lataus.tila.PorttiNumero, 2);
  EXPECT_EQ(lataus.tila.OletusPolku, "/koti");
  EXPECT_EQ(lataus.tila.McuValinta, 3);
  EXPECT_EQ(lataus.tila.PalkkiMaksimi, 40);
}

// --- Failures ----------------------------------------------------------------

TEST(Loader, FailureKeepsWhatCameBefore) {
  // Line 2 has a bad checksum: lines 1 and 2 stay, line 3 is never read.
  Lataus summa = Lataa(":020000000528D1\r\n:020002001122C8\r\n:02400E00723FFF\r\n");
  Tarkista(summa, {false, kSumma, {{'O', 0, 0x2805}, {'O', 1, 0x2211}}});
  EXPECT_EQ(summa.tila.OhjelmaLoppu, 1);

  // Line 3 is not a record: lines 1 and 2 stay.
  Lataus muoto = Lataa(":020000000528D1\r\n:02400E00723FFF\r\n020002001122C9\r\n");
  Tarkista(muoto, {false, kMuoto, kMolemmat});
}

TEST(Loader, MissingFileOrFolderIsNotFound) {
  const std::string puuttuva = "/ei/ole/olemassa.hex";
  const std::string kansio = std::filesystem::temp_directory_path().string();
  for (const std::string& nimi : {puuttuva, kansio}) {
    OhjelmoijaTila tila;
    tila.OhjelmaMuisti[3] = {7, true};
    tila.DataMuisti[3] = {7, true};
    tila.OhjelmaLoppu = 12;
    tila.DataMaara = 4;
    testi::Kirjaaja viestit;
    EXPECT_FALSE(LataaTiedosto(tila, viestit, nimi));
    EXPECT_EQ(viestit.virheet, std::vector<std::string>{"Tiedostoa " + nimi + " ei löydy"});
    EXPECT_TRUE(Asetetut(tila).empty());
    EXPECT_EQ(tila.OhjelmaLoppu, 0);
    EXPECT_EQ(tila.DataMaara, 0);
  }
}

// The end-of-file record is told apart from the end of the file: a file cut
// at a line end loads, but a caller that needs the whole file can tell. So
// are data records after the end record, which the load leaves out: up to the
// first line that is no record, past blank lines and further end records.
TEST(Loader, ToldWhetherTheEndRecordWasReachedAndWhatFollowsIt) {
  const struct {
    std::string teksti;
    bool tulos;
    bool loppuTietue;
    bool perässä;  // data records after the end record
  } tapaukset[] = {
      {":020000000528D1\r\n:00000001FF\r\n", true, true, false},
      {":020000000528D1\r\n:00000001FF\r\nroska", true, true, false},
      {":020000000528D1\r\n", true, false, false},
      {"", true, false, false},
      {":00000101FE\r\n", true, true, false},  // byte address 1 is word 0
      {":020000013412B7\r\n", true, false, false},
      {":020000000528D2\r\n:00000001FF\r\n", false, false, false},
      {":00000001FF\r\n:020000000528D1\r\n", true, true, true},
      {":00000001FF\r\n\r\n\n:00000001FF\r\n:0200100005289A\n", true, true, true},
      {":00000001FF\r\n:020000000528D2\r\n", true, true, true},  // its checksum is not looked at
      {":00000001FF\r\n:00000001FF\r\n", true, true, false},
      {":00000001FF\r\n\x1A\r\n:020000000528D1\r\n", true, true, false},
  };
  for (const auto& t : tapaukset) {
    OhjelmoijaTila tila;
    testi::Kirjaaja viestit;
    Lataustiedot tiedot;
    tiedot.loppuTietue = !t.loppuTietue;  // a load starts from nothing
    tiedot.tietueitaLopunJälkeen = !t.perässä;
    tiedot.syy = "vanha";
    std::istringstream virta(t.teksti);
    EXPECT_EQ(LataaVirrasta(tila, viestit, virta, "x.hex", &tiedot), t.tulos) << t.teksti;
    EXPECT_EQ(tiedot.loppuTietue, t.loppuTietue) << t.teksti;
    EXPECT_EQ(tiedot.tietueitaLopunJälkeen, t.perässä) << t.teksti;
    EXPECT_EQ(tiedot.syy, "") << t.teksti;
    if (t.loppuTietue) {
      EXPECT_FALSE(tila.OhjelmaMuisti[8].Asetettu) << t.teksti;  // nothing after the end is stored
    }
  }
}

// --- Files that cannot be opened or read -------------------------------------

std::string Syy(std::errc virhe) {
  return std::make_error_code(virhe).message();
}

// The failures are made with POSIX means (links, permissions, descriptor
// limits, FIFOs); the Windows build keeps the stream cases below.
#ifndef _WIN32
struct Tiedostolataus {
  OhjelmoijaTila tila;
  testi::Kirjaaja viestit;
  Lataustiedot tiedot;
  bool tulos = false;
};

// The load goes through LataaTiedosto; the images hold a word beforehand, so
// that a failure is seen to clear them.
std::unique_ptr<Tiedostolataus> LataaPolusta(const std::string& nimi) {
  auto lataus = std::make_unique<Tiedostolataus>();
  lataus->tila.OhjelmaMuisti[3] = {7, true};
  lataus->tila.OhjelmaLoppu = 3;
  lataus->tulos = LataaTiedosto(lataus->tila, lataus->viestit, nimi, &lataus->tiedot);
  return lataus;
}

class Tiedostovirheet : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string malli = (std::filesystem::temp_directory_path() / "sirutin_lataa_XXXXXX").string();
    ASSERT_NE(mkdtemp(malli.data()), nullptr);
    kansio_ = malli;
  }
  void TearDown() override {
    std::error_code virhe;
    std::filesystem::permissions(kansio_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, virhe);
    std::filesystem::remove_all(kansio_, virhe);
  }
  std::string Polku(const std::string& nimi) const { return (kansio_ / nimi).string(); }
  std::string Kirjoita(const std::string& nimi, const std::string& sisältö) const {
    std::ofstream(Polku(nimi), std::ios::binary) << sisältö;
    return Polku(nimi);
  }

  std::filesystem::path kansio_;
};

// Whatever keeps the file from being opened, the message is the same "not
// found" as ever (the window shows it as it is); the cause comes separately.
TEST_F(Tiedostovirheet, OpenFailureSaysNotFoundAndGivesTheCause) {
  std::filesystem::create_symlink("silmukka_b", Polku("silmukka_a"));
  std::filesystem::create_symlink("silmukka_a", Polku("silmukka_b"));
  Kirjoita("tiedosto", ":020000000528D1\r\n");
  const struct {
    std::string nimi;
    std::string syy;
  } tapaukset[] = {
      {Polku("puuttuu.hex"), Syy(std::errc::no_such_file_or_directory)},
      {Polku("tiedosto/alla.hex"), Syy(std::errc::not_a_directory)},
      {kansio_.string(), Syy(std::errc::is_a_directory)},
      {Polku("silmukka_a"), Syy(std::errc::too_many_symbolic_link_levels)},
  };
  for (const auto& t : tapaukset) {
    const auto lataus = LataaPolusta(t.nimi);
    EXPECT_FALSE(lataus->tulos) << t.nimi;
    EXPECT_EQ(lataus->viestit.virheet, std::vector<std::string>{EiLöydyViesti(t.nimi)});
    EXPECT_EQ(lataus->tiedot.syy, t.syy) << t.nimi;
    EXPECT_TRUE(Asetetut(lataus->tila).empty()) << t.nimi;
    EXPECT_EQ(lataus->tila.OhjelmaLoppu, 0) << t.nimi;
  }
}

TEST_F(Tiedostovirheet, UnreadableFileGivesTheCause) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file without read permission";
  const std::string nimi = Kirjoita("lukematon.hex", ":020000000528D1\r\n");
  std::filesystem::permissions(nimi, std::filesystem::perms::none);
  const auto lataus = LataaPolusta(nimi);
  EXPECT_FALSE(lataus->tulos);
  EXPECT_EQ(lataus->viestit.virheet, std::vector<std::string>{EiLöydyViesti(nimi)});
  EXPECT_EQ(lataus->tiedot.syy, Syy(std::errc::permission_denied));
}

// An open that fails even for root: no file descriptor is left to open it with.
TEST_F(Tiedostovirheet, OpenFailureAfterTheChecksGivesTheCause) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime probes memory through a pipe of its own; with no
  // descriptor free it takes the stream for a corrupt object.
  GTEST_SKIP() << "needs free descriptors under the sanitizers";
#endif
  const std::string nimi = Kirjoita("kuva.hex", ":020000000528D1\r\n");
  rlimit vanha{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &vanha), 0);
  const int vapaa = dup(0);  // the lowest free descriptor
  ASSERT_GE(vapaa, 0);
  close(vapaa);
  rlimit tiukka = vanha;
  tiukka.rlim_cur = static_cast<rlim_t>(vapaa);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tiukka), 0);
  const auto lataus = LataaPolusta(nimi);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &vanha), 0);
  EXPECT_FALSE(lataus->tulos);
  EXPECT_EQ(lataus->viestit.virheet, std::vector<std::string>{EiLöydyViesti(nimi)});
  EXPECT_EQ(lataus->tiedot.syy, Syy(std::errc::too_many_files_open));
}

// /proc/self/mem is a regular file that opens and fails at its first read
// (address 0 is never mapped).
TEST_F(Tiedostovirheet, ReadFailureGivesTheCause) {
  const std::string nimi = "/proc/self/mem";
  if (!std::filesystem::is_regular_file(nimi)) GTEST_SKIP() << "no " << nimi;
  const auto lataus = LataaPolusta(nimi);
  EXPECT_FALSE(lataus->tulos);
  EXPECT_EQ(lataus->viestit.virheet, std::vector<std::string>{EiLöydyViesti(nimi)});
  EXPECT_EQ(lataus->tiedot.syy, Syy(std::errc::io_error));
}

// A FIFO would hold the open until somebody writes; a device may never end.
// Neither is opened. Should the loader open the FIFO after all, the writer
// below lets it through at once with an empty file, so the test fails
// instead of hanging.
TEST_F(Tiedostovirheet, AnythingButARegularFileIsRefusedUnopened) {
  const std::string fifo = Polku("putki.hex");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread kirjoittaja([&fifo] {
    const int kuvaaja = open(fifo.c_str(), O_WRONLY);
    if (kuvaaja >= 0) close(kuvaaja);
  });
  for (const std::string& nimi : {fifo, std::string("/dev/null")}) {
    const auto lataus = LataaPolusta(nimi);
    EXPECT_FALSE(lataus->tulos) << nimi;
    EXPECT_EQ(lataus->viestit.virheet,
              std::vector<std::string>{"Tiedosto " + nimi + " ei ole tavallinen tiedosto"});
    EXPECT_EQ(lataus->tiedot.syy, "") << nimi;
    EXPECT_TRUE(Asetetut(lataus->tila).empty()) << nimi;
  }
  // Release the writer, which waits for a reader that never came.
  const int lukija = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  kirjoittaja.join();
  if (lukija >= 0) close(lukija);

  // A link to a regular file is followed and loads.
  const std::string kuva = Kirjoita("kuva.hex", ":020000000528D1\r\n");
  std::filesystem::create_symlink(kuva, Polku("linkki.hex"));
  const auto linkki = LataaPolusta(Polku("linkki.hex"));
  EXPECT_TRUE(linkki->tulos);
  EXPECT_EQ(Asetetut(linkki->tila), kEnsimmäinen);
}

#endif  // _WIN32

// A stream that hands out `alku` and then fails as a disk does: errno set,
// the read refused (a stream buffer refuses by throwing, which the stream
// turns into badbit).
class KatkeavaPuskuri : public std::streambuf {
 public:
  explicit KatkeavaPuskuri(std::string alku) : alku_(std::move(alku)) {
    setg(alku_.data(), alku_.data(), alku_.data() + alku_.size());
  }

 protected:
  int_type underflow() override {
    errno = EIO;
    throw std::ios_base::failure("lukuvirhe");
  }

 private:
  std::string alku_;
};

// A read that fails half-way is no finished load, however whole the lines
// before it were: false, the message and the cause. The blocks are 64 KiB,
// so the first case fails after a whole block of good records.
TEST(Loader, ReadFailureHalfWayIsNoFinishedLoad) {
  std::string monta;
  while (monta.size() < 70000) monta += ":020000000528D1\r\n";
  for (const std::string& alku : {std::string(":020000000528D1\r\n"), monta, std::string()}) {
    KatkeavaPuskuri puskuri(alku);
    std::istream virta(&puskuri);
    OhjelmoijaTila tila;
    testi::Kirjaaja viestit;
    Lataustiedot tiedot;
    EXPECT_FALSE(LataaVirrasta(tila, viestit, virta, "kesken.hex", &tiedot)) << alku.size();
    EXPECT_EQ(viestit.virheet, std::vector<std::string>{EiLöydyViesti("kesken.hex")});
    EXPECT_EQ(tiedot.syy, Syy(std::errc::io_error));
    EXPECT_FALSE(tiedot.loppuTietue);
  }
}

// --- Any input is safe -------------------------------------------------------

TEST(Loader, RandomBytesGiveOneMessage) {
  std::mt19937 satunnainen(12345);
  std::string roska(4 << 20, '\0');
  for (char& merkki : roska) merkki = static_cast<char>(satunnainen());
  for (const std::string& teksti : {roska, ":" + roska}) {
    Lataus lataus = Lataa(teksti);
    EXPECT_FALSE(lataus.tulos);
    ASSERT_EQ(lataus.viestit.virheet.size(), 1u);
    EXPECT_TRUE(lataus.viestit.virheet[0] == kVirheellinenMuoto ||
                lataus.viestit.virheet[0] == kVirheellinenSumma)
        << lataus.viestit.virheet[0];
  }
}

TEST(Loader, VeryLongLineReadsHeadAndLastTwoCharacters) {
  // 8 MB of data digits: the words come from the line's head, the checksum
  // from its last two characters, and nothing in between matters.
  std::string rivi = ":10000000";
  while (rivi.size() < (8u << 20)) rivi += "01234567";
  const std::vector<Paikka> sanat{{'O', 0, 0x2301}, {'O', 1, 0x6745}, {'O', 2, 0x2301},
                                  {'O', 3, 0x6745}, {'O', 4, 0x2301}, {'O', 5, 0x6745},
                                  {'O', 6, 0x2301}, {'O', 7, 0x6745}};
  Tarkista(Lataa(rivi + "B0\r\n"), {true, kEi, sanat});
  Tarkista(Lataa(rivi + "00"), {false, kSumma, sanat});
}

// --- Files from an assembler -------------------------------------------------
// The expected words are the ones the sources put there (see the comments in
// the .asm files); the files start with an extended-address record and end
// their lines with LF alone.

struct TiedostoTapaus {
  const char* nimi;
  std::vector<Paikka> asetetut;
  int ohjelmaLoppu;
  int dataMaara;
};

void PrintTo(const TiedostoTapaus& tapaus, std::ostream* os) {
  *os << tapaus.nimi;
}

class Assembloidut : public ::testing::TestWithParam<TiedostoTapaus> {};

TEST_P(Assembloidut, LoadsWhatTheSourceHolds) {
  OhjelmoijaTila tila;
  testi::Kirjaaja viestit;
  const std::string tiedosto = std::string(SIRUTIN_TEST_DATA) + "/hex/" + GetParam().nimi;
  ASSERT_TRUE(LataaTiedosto(tila, viestit, tiedosto));
  EXPECT_TRUE(viestit.virheet.empty());
  EXPECT_EQ(Asetetut(tila), GetParam().asetetut);
  EXPECT_EQ(tila.OhjelmaLoppu, GetParam().ohjelmaLoppu);
  EXPECT_EQ(tila.DataMaara, GetParam().dataMaara);
}

INSTANTIATE_TEST_SUITE_P(
    Loader, Assembloidut,
    ::testing::Values(TiedostoTapaus{"vilkku_16f84.hex",
                                     {{'O', 0, 0x2805},
                                      {'O', 4, 0x0009},
                                      {'O', 5, 0x1683},
                                      {'O', 6, 0x0186},
                                      {'O', 7, 0x1283},
                                      {'O', 8, 0x0A86},
                                      {'O', 9, 0x2808},
                                      {'K', 0, 1},
                                      {'K', 1, 2},
                                      {'K', 2, 3},
                                      {'K', 3, 4},
                                      {'K', 7, 0x3FF1},
                                      {'D', 0, 0x01},
                                      {'D', 1, 0x02},
                                      {'D', 2, 'A'},
                                      {'D', 3, 'B'},
                                      {'D', 4, 0xFF}},
                                     9,
                                     5},
                      TiedostoTapaus{
                          "taulu_16f877.hex",
                          {{'O', 0, 0x3008},      {'O', 1, 0x008A},      {'O', 2, 0x2800},
                           {'O', 0x800, 0x3003},  {'O', 0x801, 0x2006},  {'O', 0x802, 0x0063},
                           {'O', 0x803, 0x2802},  {'O', 0x806, 0x0782},  {'O', 0x807, 0x3410},
                           {'O', 0x808, 0x3420},  {'O', 0x809, 0x3430},  {'O', 0x80A, 0x343F},
                           {'O', 0x1FFE, 0x3FFF}, {'O', 0x1FFF, 0x1234}, {'K', 0, 0xA},
                           {'K', 1, 0xB},         {'K', 2, 0xC},         {'K', 3, 0xD},
                           {'K', 7, 0x3F3A},      {'D', 0, 0x55},        {'D', 1, 0xAA},
                           {'D', 2, 'O'},         {'D', 3, 'K'},         {'D', 4, 0x81},
                           {'D', 5, 0x00}},
                          0x1FFF,
                          6}),
    [](const auto& info) {
      std::string nimi = info.param.nimi;
      return nimi.substr(0, nimi.find('.'));
    });

}  // namespace
}  // namespace sirutin
