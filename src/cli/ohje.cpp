// SPDX-License-Identifier: GPL-3.0-or-later
// The help and version texts of sirutin-cli.

#include <algorithm>
#include <string>
#include <vector>

#include "cli/komennot.h"
#include "piirit/malli.h"

#if !defined(SIRUTIN_VERSIO_PAA) || !defined(SIRUTIN_VERSIO_ALA)
#error "The build passes the project version as SIRUTIN_VERSIO_PAA and SIRUTIN_VERSIO_ALA"
#endif

namespace sirutin::cli {

namespace {

// The help's first paragraph: the chips by family, straight from the table,
// the programmers and the language.
std::string Esittely() {
  // The names are fetched anew on each call, so a family that Perheet starts to return appears in
  // the help without an edit here. An empty list would do no harm to the loop, only leave the
  // sentence without families.
  const std::vector<std::string> perheet = Perheet();
  std::string teksti = "Ohjelmoi ";
  for (size_t i = 0; i < perheet.size(); ++i) {
    // The joiner goes in front of each name but the first, and the last name gets " ja " instead
    // of a comma. With three families A, B and C the loop yields "PICA-, PICB- ja PICC-"; with two
    // it yields "PICA- ja PICB-", and with one no joiner at all.
    if (i > 0) teksti += i + 1 == perheet.size() ? " ja " : ", ";
    // The hyphen belongs to a Finnish compound whose second half is shared by all the names. The
    // last hyphen is completed by the word that opens the literal below, so no blank may be put
    // between them.
    teksti += "PIC" + perheet[i] + "-";
  }
  // Kept as one long paragraph with single blanks and no line breaks. Rivitetty splits at blanks
  // only, so a newline in here would count as part of a word and throw off its column count.
  return teksti +
         "mikrokontrollereita sarjaporttiin, USB-sarjasovittimeen tai bittitilassa ohjattuun "
         "FTDI-sovittimeen kytketyllä ohjelmointilaitteella, samoin kuin Sirutin-ikkunan "
         "komennot (sirutin-cli piirit luettelee kaikki). Ohjelma puhuu suomea.";
}

// Next to the chip list: the chips this programmer would harm before it
// could tell what they are.
constexpr const char* kMclrVaroitus =
    "VAROITUS: älä pane tällaiseen ohjelmointilaitteeseen kontrolleria, joka kestää "
    "MCLR-nastassa vain noin 9 V (PIC16F1xxx, PIC12F1xxx ja K-sarjan PIC18). Laite nostaa "
    "MCLR:n noin 13 volttiin, eikä ohjelma voi tunnistaa kontrolleria ennen kuin jännite on "
    "jo kytketty.";

// Words of `teksti` on lines of at most 78 columns, each line ended.
std::string Rivitetty(const std::string& teksti) {
  // `tulos` holds the finished lines, each with its newline, and `rivi` the line being filled,
  // without one. A word moves from `teksti` to `rivi`, and `rivi` moves to `tulos` when the next
  // word does not fit or the text ends.
  std::string tulos;
  std::string rivi;
  // The width of `rivi` in columns, which is smaller than rivi.size() as soon as the line has an ä
  // or ö. The two must be changed together: each append to `rivi` adds to it, and each clear sets
  // it to zero.
  size_t sarakkeet = 0;
  size_t alku = 0;
  // After the last word `alku` is one past the size of the text, so the test has to be "less
  // than"; a test for inequality would run on beyond the end.
  while (alku < teksti.size()) {
    // The last word has no blank after it: find then returns npos, and std::min turns that into
    // the end of the text.
    const size_t loppu = std::min(teksti.find(' ', alku), teksti.size());
    // Two blanks in a row give an empty word of width 0. It still adds its joining blank in the
    // middle of a line, so double blanks survive there, while at the start of a line they vanish.
    const std::string sana = teksti.substr(alku, loppu - alku);
    // Columns, not bytes: the continuation bytes of UTF-8 take none.
    const size_t leveys = static_cast<size_t>(std::count_if(
        sana.begin(), sana.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    // The 1 is the blank that would join the word to the line. At 70 columns a word of 7 still
    // fits (70 + 1 + 7 = 78), and a word of 8 starts a new line. The test for an empty `rivi` lets
    // a word wider than 78 stand on a line of its own, unsplit, and keeps a blank line from being
    // written before it.
    if (!rivi.empty() && sarakkeet + 1 + leveys > 78) {
      tulos += rivi + '\n';
      rivi.clear();
      sarakkeet = 0;
    }
    // Asked again after the wrap above, because a line just begun must not start with a blank.
    if (!rivi.empty()) {
      rivi += ' ';
      ++sarakkeet;
    }
    rivi += sana;
    // For "älä" this adds 3 although the word takes 5 bytes in UTF-8. One column per code point
    // holds for Finnish text; combining marks or double-width characters would be counted wrongly.
    sarakkeet += leveys;
    // Steps over the blank that ended the word; it is put back by the join above only if the next
    // word stays on the same line.
    alku = loppu + 1;
  }
  // The last line is still in `rivi` when the loop ends and would be lost without this. It gets
  // its newline as well, which OhjeTeksti counts on when it places blank lines between paragraphs.
  // An empty text gives an empty result, not an empty line.
  if (!rivi.empty()) tulos += rivi + '\n';
  return tulos;
}

}  // namespace

// Both macros must expand to numbers, since std::to_string takes no text: 1 and 4 give
// "sirutin-cli 1.4". The text has three more lines and ends without a newline, unlike the help,
// which ends with one.
std::string VersioTeksti() {
  // Major and minor as the window's caption shows them ("Sirutin v1.4"); the
  // licence as LICENSE and the manual pages name it.
  return "sirutin-cli " + std::to_string(SIRUTIN_VERSIO_PAA) + "." +
         std::to_string(SIRUTIN_VERSIO_ALA) +
         "\nLisenssi: GPL-3.0-or-later (GNU General Public License, versio 3 tai uudempi).\n"
         "Tämä on vapaa ohjelma: sitä saa levittää ja muuttaa lisenssin ehdoin.\n"
         "Ohjelmalla ei ole mitään takuuta.";
}

// Joins three kinds of text: fixed usage and reference sections, the introduction built from the
// chip table, and the wrapped warning. Nothing ties the fixed parts to the parser, so a change to
// kKomennot, kValitsimet or a default in Asetukset needs the same change in the usage lines and in
// the option list here. The chip names, limits and return values in the later sections are plain
// text too, and a new chip family reaches only the introduction by itself.
std::string OhjeTeksti() {
  // In a raw literal each newline and blank is printed as it stands, so the text starts right
  // after the parenthesis to avoid an empty first line, and its columns are aligned and broken by
  // hand; Rivitetty touches only the two inserted paragraphs. Each of those ends with its own
  // newline: the "\n" between them makes one blank line, and the newline that opens the second
  // literal makes the one before "Komennot:". A closing parenthesis directly followed by a double
  // quote would end the literal early, so the text must not contain that pair.
  return R"(Käyttö:
  sirutin-cli tiedot TIEDOSTO [--kontrolleri K]
  sirutin-cli kirjoita TIEDOSTO --portti P [--kontrolleri K] [--oskillaattori O]
                       [--watchdog] [--ei-varmistusta] [--korjaus] [--pakota]
                       [--salli-lukitus] [--kalibrointi OSCCAL:BG]
                       [--hiljaa] [--tilasto] [--ftdi-tahti T]
  sirutin-cli lue TIEDOSTO --portti P [--kontrolleri K] [--korvaa]
                       [--tallenna-suojattu] [--hiljaa] [--tilasto] [--ftdi-tahti T]
  sirutin-cli tunnista --portti P [--kontrolleri K] [--tyhjyys]
                       [--hiljaa] [--tilasto] [--ftdi-tahti T]
  sirutin-cli vertaa TIEDOSTO --portti P [--kontrolleri K]
                       [--hiljaa] [--tilasto] [--ftdi-tahti T]
  sirutin-cli tyhjennä --portti P [--kontrolleri K] [--ei-tarkistusta]
                       [--kalibrointi OSCCAL:BG] [--hiljaa] [--tilasto]
                       [--ftdi-tahti T]
  sirutin-cli portit
  sirutin-cli piirit
  sirutin-cli --help | --version
  P: COM1...COM4, LAITE, ftdi[:SARJANUMERO], sim:MALLI[:TILA] tai
     sim-ftdi:MALLI[:TILA]
  (tyhjennä kelpaa myös muodossa tyhjenna)

)" + Rivitetty(Esittely()) + "\n" + Rivitetty(kMclrVaroitus) + R"(
Komennot:
  tiedot     lataa HEX-tiedoston ja kertoo sen sisällön riveinä "nimi: arvo";
             konfiguraatiosanan bitit tulkitaan valitsimen --kontrolleri
             kontrollerin mukaan
  kirjoita   kirjoittaa HEX-tiedoston kontrolleriin
  lue        lukee kontrollerin ja tallentaa sen HEX-tiedostoon
  tunnista   lukee kontrollerin tunnisteet ja konfiguraatiosanan ja kertoo,
             mikä kontrolleri on, onko se suojattu ja mitä konfiguraatiosana
             tarkoittaa, sekä portin nopeuden
  vertaa     vertaa tiedostoa kontrolleriin kirjoittamatta mitään
  tyhjennä   tyhjentää koko kontrollerin (myös suojatun) ja tarkistaa sen
  portit     luettelee sarjaportit ja FTDI-sovittimet avaamatta niitä
  piirit     luettelee tuetut kontrollerit: nimi, laitetunniste, ohjelmamuisti,
             datamuisti ja kirjoitustapa

Valitsimet:
  --portti P          COM1...COM4, sarjalaitteen polku (esim. /dev/ttyUSB0),
                      ftdi[:SARJANUMERO] (FTDI-sovitin bittitilassa, ks. alla),
                      sim:MALLI[:TILA] (simuloitu siru, ks. alla) tai
                      sim-ftdi:MALLI[:TILA] (sama simuloidun FTDI-sovittimen takana)
  --kontrolleri K     mikä tahansa tuettu kontrolleri (16F84, 16F877,
                      16F877A, 16F628A, 16F88, 12F675 ...; PIC-etuliitteen
                      kanssa tai ilman); oletus on simuloidun sirun malli,
                      muuten 16F870/1/2. Todellisella portilla komennot
                      käyttävät tunnistettua kontrolleria; jos sitä ei voi
                      tunnistaa, --kontrolleri on annettava
  --oskillaattori O   LP, XT, HS tai RC (oletus XT)
  --watchdog          watchdog käytössä
  --ei-varmistusta    kirjoitettuja sanoja ei lueta takaisin ja verrata
  --korjaus           virheellinen ohjelmasana korjataan käymällä
                      ohjelmamuisti uudelleen läpi
  --korvaa            lue: olemassa oleva tiedosto saa korvautua
  --tallenna-suojattu lue: tallentaa koodisuojatunkin kontrollerin, jonka
                      suojatut paikat luetaan nollina
  --pakota            kirjoita: kirjoittaa, vaikka kontrolleri on toista
                      mallia kuin --kontrolleri, saman kokoinen A-malli
                      mukaan lukien (ikkuna kirjoittaa valintansa kokoisen
                      A-mallin kysymättä, koska siinä ei voi valita sitä)
  --salli-lukitus     kirjoita: kirjoittaa todelliseen kontrolleriin myös
                      konfiguraatiosanan, jolla nollausnasta on I/O-käytössä
                      ja oskillaattori sisäinen (ks. alla)
  --tyhjyys           tunnista: lukee koko kontrollerin ja kertoo, onko se
                      tyhjä
  --ei-tarkistusta    tyhjennä: tarkistaa tyhjennyksen jälkeen vain
                      konfiguraatiosanan
  --kalibrointi OSCCAL:BG
                      kirjoita, tyhjennä: 12F629/675:n tehdaskalibrointi
                      kontrolleriin, joka on menettänyt sen: OSCCAL-sana
                      heksana (3400-37FF) ja band-gap-bitit (0-3), kuten
                      ohjelma tulostaa ne ennen tyhjennystä (ks. alla)
  --hiljaa            ei edistymispalkkia
  --tilasto           työn jälkeen linjaoperaatioiden ja siirtojen määrä ja kesto
  --ftdi-tahti T      FTDI-sovittimen linjatiloja sekunnissa (oletus 250000)
  -h, --help          tämä ohje
  --version           ohjelman versio

Konfiguraatiosana otetaan tiedostosta. Jos tiedostossa ei ole sitä,
16F84/84A:n ja 16F870-877:n sana muodostetaan valinnoista --kontrolleri,
--oskillaattori ja --watchdog; muiden kontrollerien sana jätetään tyhjäksi,
ja kirjoita kertoo, mitä tyhjä sana niissä tarkoittaa (--oskillaattori ja
--watchdog hylätään niille). Kirjoita varoittaa, jos kirjoitettava sana
kytkee koodisuojauksen päälle.

Todellisessa portissa (ei sim:) kirjoita tarkistaa ensin:
  - jos tiedostossa ei ole konfiguraatiosanaa, --kontrolleri on pakollinen
    (paluuarvo 2), koska väärälle tyypille muodostettu sana voi lukita
    kontrollerin
  - kontrolleri tunnistetaan: toista mallia oleva kontrolleri (ellei
    --pakota) ja koodisuojattu kontrolleri jätetään kirjoittamatta;
    suojauksen poistaa vain tyhjennä.
  - ilman valintaa --kontrolleri tunnistettu kontrolleri ratkaisee, miten
    se kirjoitetaan ja mahtuuko tiedosto siihen; kontrolleri, jota ei
    tunnisteta, tarvitsee valinnan.

Uudemmat kontrollerit (87xA, 627A/628A/648A, 818/819, 87/88, 629/675,
630/676) tyhjennetään kokonaan ennen kirjoitusta, joten kirjoituksen jälkeen
kontrollerissa on vain tiedoston sisältö. 12F629/675:n ja 16F630/676:n
oskillaattorin kalibrointisana (3FF) ja band-gap-bitit luetaan ennen
tyhjennystä ja kirjoitetaan takaisin; tiedoston arvoa osoitteessa 3FF ei
käytetä. Kirjoita ja tyhjennä tulostavat luetut arvot ennen tyhjennystä. Ne
kirjoitetaan takaisin ja tarkistetaan, vaikka työ keskeytettäisiin tai se
epäonnistuisi, ja keskeytys odottaa sen loppuun; jos se ei onnistu
(sovitin irti), viesti kertoo arvot. Kontrolleriin, joka on jo menettänyt
ne (tunnista varoittaa, kun rivin osccal sana ei ole RETLW-käsky 34xx),
arvot annetaan valitsimella --kalibrointi: tämän ohjelman aiemmin
tulostamat tai aiemmin luetun tiedoston sana 3FF.

Lukittuminen: 627A/628A/648A, 629/675, 630/676, 818/819 ja 87/88 ajavat omaa
ohjelmaansa aina, kun niillä on käyttöjännite, jos konfiguraatiosanassa
nollausnasta on I/O-käytössä (MCLRE = 0) ja oskillaattori sisäinen. Tämä
ohjelmointilaite pitää käyttöjännitteen päällä, joten se ei ehkä saa
tällaista kontrolleria enää ohjelmointitilaan. Kirjoita varoittaa sanasta
ja jättää todellisen kontrollerin kirjoittamatta ilman valintaa
--salli-lukitus; tunnista kertoo rivillä "oma-koodi", onko sana tällainen.

Tunnista: 16F84:llä ei ole laitetunnistetta, joten tyhjää 16F84:ää ei voi
erottaa tilanteesta, jossa kontrolleria ei ole ja datalinja on ylhäällä.
Pelkät nollat tarkoittavat, ettei kontrolleria ole, siihen ei tule virtaa
tai kaapeli on rikki (paluuarvo 1). Tunnista ja tyhjennä käyttävät
valintaa --kontrolleri vain, kun kontrolleri ei kerro malliaan.

Vertaa lukee vain tiedoston asettamat paikat: ohjelmasanat, ID-sanat,
konfiguraatiosanan ja datamuistin tavut valitun kontrollerin datamuistin
loppuun asti. Se tulostaa rivin "eroja: N" ja enintään 20 eroa muodossa
"osoite: tiedosto siru". Konfiguraatiosana luetaan aina, ja kontrolleri
sanotaan suojatuksi vain sen mukaan. 12F629/675:n ja 16F630/676:n
kalibrointisana (3FF) on kontrollerin oma eikä ero.

Kirjoita ja vertaa hylkäävät ennen portin avaamista tyhjän tiedoston (ei
yhtään datatietuetta) ja tiedoston, jossa on paikka kontrollerin muistin
ulkopuolella (16F84 lukisi osoitteen 400 osoitteesta 000). Loppumerkinnän
jälkeisistä datatietueista varoitetaan: niitä ei käytetä.

Tyhjennä pyyhkii ohjelmamuistin, datamuistin, ID-sanat ja
konfiguraatiosanan, oli kontrolleri suojattu tai ei, ja lukee sitten koko
kontrollerin (--ei-tarkistusta: vain konfiguraatiosanan). Paluuarvo on 0,
kun kontrolleri on tyhjä.

Simuloitu siru: MALLI on mikä tahansa tuettu kontrolleri (sirutin-cli
piirit). TILA on Intel HEX -tiedosto, jossa sirun koko
muisti säilyy ajosta toiseen; puuttuva tiedosto on tyhjä siru. Simuloitu siru
ei odota todellista aikaa. MALLI,ylhäällä, MALLI,alhaalla ja MALLI,kohina
(esim. sim:16F877,ylhäällä) jäljittelevät porttia ilman vastaavaa
kontrolleria: datalinja pysyy ylhäällä tai alhaalla tai näyttää kohinaa, ja
komennot tunnistavat kontrollerin kuten todellisessa portissa.

FTDI-sovitin: FTDI-piirillä (FT232R, FT232H, FT2232) tehty USB-sarjakaapeli
ohjaa linjoja bittitilassa, jolloin kokonainen varmistettu sana kulkee yhtenä
USB-siirtona. ftdi käyttää ensimmäistä löytyvää sovitinta, ftdi:SARJANUMERO
valitsee sovittimen sarjanumerolla (ks. sirutin-cli portit).

Ctrl-C, SIGTERM ja SIGHUP keskeyttävät työn kuten edistymisikkunan
keskeytyspainike: seuraavaa sanaa ei enää kirjoiteta, ja portti suljetaan
tavalliseen tapaan (FTDI-sovitin palaa sarjatilaan). Pyyntö toteutuu sekunnin
kuluessa joka vaiheessa, myös hitaan tai jumittuneen FTDI-sovittimen avauksen
aikana. Jos portti ei silti vastaa, toinen Ctrl-C lopettaa ohjelman sekunnin
kuluttua samalla paluuarvolla.

Paluuarvo: 0 valmis, 1 työ epäonnistui (tiedosto, portti, varmistus,
tarkistus; vertaa: eroja; tyhjennä: kontrolleri ei ole tyhjä), 2 väärä
käyttö, 130 keskeytetty (Ctrl-C). SIGTERMin tai SIGHUPin keskeyttämä työ
päättyy samaan signaaliin, joten tila on 128 + signaalin numero: 143
(SIGTERM) tai 129 (SIGHUP).

Esimerkki simuloidulla sirulla:
  sirutin-cli tiedot ohjelma.hex
  sirutin-cli kirjoita ohjelma.hex --portti sim:16F877:siru.hex
  sirutin-cli lue luettu.hex --portti sim:16F877:siru.hex
  sirutin-cli vertaa ohjelma.hex --portti sim:16F877:siru.hex
  sirutin-cli tunnista --portti sim:16F877:siru.hex
  sirutin-cli tyhjennä --portti sim:16F877:siru.hex
)";
}

}  // namespace sirutin::cli
