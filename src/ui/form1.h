// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window: the user's commands, the selections the core reads at the
// moment of use, the seven saved settings, and the window side of every
// operation (lock, busy pointer, progress window, messages, beep).

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QWidget>

#include "link/ftdi_laite.h"
#include "link/kello.h"
#include "link/linkki.h"
#include "link/portti.h"
#include "state/ikkuna.h"
#include "state/ohjelmoija_tila.h"
#include "ui/porttiluettelo.h"
#include "ui/porttivalitsin.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSettings;

namespace sirutin {

class Dialogit;
class Form2;
struct IkkunanSiru;
enum class IkkunanTyö;

class Form1 final : public QWidget, public Ikkuna {
  Q_OBJECT

 public:
  // Turns the number the port is opened with into the device to open: the
  // entry of that number in the port list ("" for "Ei valittu").
  using Laitenimi = std::function<std::string(int16_t numero)>;

  // The platform pieces the window works with. The application gives the
  // real serial port, FTDI adapter, clock, dialogs, settings store and device
  // lists; tests give the simulated chip (directly or behind a simulated FTDI
  // adapter), a test clock, scripted dialogs, a temporary store and lists of
  // their own.
  struct Palvelut {
    // Makes the window's serial port, which opens the device that
    // `laitenimi` gives for the number it is opened with.
    std::function<std::unique_ptr<Portti>(Laitenimi laitenimi)> porttiTehdas;
    Kello& kello;
    Dialogit& dialogit;
    QSettings& asetukset;
    // The entries after COM1-COM4, source by source (ui/porttiluettelo.h).
    std::vector<Porttilähde> porttilähteet;
    // Makes the FTDI adapter that an entry "ftdi:SARJANUMERO" opens, in
    // bit-bang mode, in place of the serial port (ui/porttivalitsin.h).
    // None: such an entry cannot be opened.
    std::function<std::unique_ptr<FtdiLaite>()> ftdiTehdas;
  };

  // Builds the window and runs its start-up handling: the saved settings go
  // into the controls and the caption is set. The port stays closed.
  //
  // The port list holds "Ei valittu", COM1-COM4 and then the devices that the
  // sources list; PorttiNumero is the index of the chosen entry (5 and up for
  // a listed device). An entry that names an FTDI adapter opens it through
  // the FTDI backend, every other entry the serial port. The list is asked again whenever it is
  // opened. The settings remember a listed device by its name, so a stored 0-4 keeps its meaning; a
  // device missing at start-up stays chosen, as an entry of its own, and its name is saved again
  // until the user chooses another entry.
  explicit Form1(Palvelut palvelut);
  ~Form1() override;

  OhjelmoijaTila& tila() { return tila_; }
  // The port the window opens: the serial port or the FTDI adapter of the
  // chosen entry.
  Portti& portti() { return *portti_; }
  // The progress window of the running operation, or none.
  Form2* edistyminen() const { return form2_.get(); }
  // A write or read is running inside a click handler.
  bool toiminnassa() const { return toiminnassa_; }

  // Valinnat: read from the controls at every call.
  bool optPIC(int i) const override;
  bool optOsk(int i) const override;
  int chkVarmista() const override;
  int chkKorjaus() const override;
  int chkWatchDog() const override;

  // Stop icon, OK only, title "Huomio!".
  void Virheviesti(const std::string& viesti) override;
  // The same; a port failure of an FTDI adapter that cannot be opened gets
  // the reason after its text.
  void Virheilmoitus(const Virhe& virhe) override;
  // No icon, OK only, title "Valmis".
  void ValmisViesti(const std::string& teksti) override;

  // Edistymisnäyttö: forwarded to the progress window when one is shown.
  void AsetaPalkinMaksimi(int maksimi) override;
  void AsetaPalkinArvo(int arvo) override;
  void AsetaProsentti(const std::string& teksti) override;
  void AsetaPainike(const std::string& teksti) override;
  void NäytäKorjaukset(bool näkyvissä) override;
  void AsetaKorjaukset(const std::string& teksti) override;

  void SalliTapahtumat() override;
  void Piippaa() override;
  void AsetaTavut(const std::string& teksti) override;
  void AloitaToiminto() override;
  void LopetaToiminto() override;
  void SuljeEdistyminen() override;

  // Disable and enable, in this order, cmdTiedosto, cmdOhjelmoi, cmdLoppu,
  // cmdLue, cmbPortti, Frame1 and Frame2. The check boxes stay usable.
  void EstäNapit();
  void SalliNapit();
  // Asks for the file to save to: the full name; "*" when the file exists and
  // the user declined to overwrite it; "-" when the user cancelled.
  QString TallennusTiedosto();

 protected:
  // Closing by the close box saves nothing. During a write or read the
  // operation is asked to stop first and the window closes when it has.
  void closeEvent(QCloseEvent* tapahtuma) override;
  // The first showing centres the window's frame on the screen, unless it
  // was placed before. Where the window manager tells the frame's size only
  // after it has framed the window (X11), the window is centred once more
  // when the frame is known.
  void showEvent(QShowEvent* tapahtuma) override;

 private:
  void RakennaOhjaimet();
  // Enables or disables the controls that EstäNapit locks.
  void SalliLukittavat(bool sallittu);
  void Käynnistys();
  // Centres the frame, as large as it is known, on the screen; false when
  // the frame's size is not known yet.
  bool KeskitäNäytölle();
  // Centres the window again as soon as its frame is known: looked at every
  // few milliseconds for a short while after the first showing.
  void KeskitäKunKehysTiedetään();

  // Fills the list after COM4 with the devices present now. The chosen
  // device stays in the list, present or not: only the user changes the
  // choice. PorttiNumero follows the chosen entry to its new place.
  void PäivitäPortit();
  // Each entry's device as its tooltip, and the drop-down as wide as the
  // longest entry (the closed box keeps its place and size).
  void MerkitsePortit();
  // The edit field shows the chosen entry again: typed text is never taken
  // for a choice, so it is not left standing as if it were one.
  void PalautaPorttiteksti();
  // The listed device chosen, if one is.
  std::optional<Porttimerkintä> ValittuLaite() const;
  std::string Laite(int16_t numero) const;
  // The owner of a message box: the progress window while one is shown, so
  // that the box stands above it.
  QWidget* ViestinOmistaja();
  // Lets events run until a progress window just shown is on screen, and
  // paints it there.
  void OdotaEdistyminenNäytölle();

  void cmbPorttiClick(int indeksi);
  void chkVarmistaClick();
  void optPICClick(int indeksi);
  void optOskClick(int indeksi);
  void cmdTiedostoClick();
  void cmdOhjelmoiClick();
  void cmdLueClick();
  void cmdLoppuClick();

  // The end of a write or read: a close asked for meanwhile is carried out.
  void ToimintoPäättyi();

  // The window's parts of the write and the read jobs (tyo/kirjoitustyo.h,
  // tyo/lukutyo.h): its boxes, its port and its look at the chip.
  class Kirjoitus;
  class Luku;

  // Before a write or a read, with the port open: the chip in the socket is
  // identified and checked against the selected option (device/ikkunan_tarkistus.h).
  // Nothing when the job must not go on: the refusal or the port's message
  // has been shown, the user stopped it, or answered no when asked about a
  // chip of a size no option has.
  std::optional<IkkunanSiru> TarkistaSiru(IkkunanTyö työ);

  OhjelmoijaTila tila_;
  Kello& kello_;
  Dialogit& dialogit_;
  QSettings& asetukset_;
  std::vector<Porttilähde> porttilähteet_;
  std::vector<Porttimerkintä> laitteet_;  // the entries after COM4
  std::unique_ptr<Porttivalitsin> portti_;
  // The device name read from the settings at start-up, saved again by
  // "Sulje ohjelma" while no entry is chosen and the user has not chosen
  // one: a failed opening (which selects "Ei valittu") loses no choice.
  QString tallennettuLaite_;
  std::unique_ptr<Linkki> linkki_;
  std::unique_ptr<Form2> form2_;
  bool toiminnassa_ = false;
  bool suljePyydetty_ = false;
  // The images hold a whole chip or a loaded file: only then may they be
  // written. A stopped or failed read leaves part of a chip in them.
  bool kuvaKokonainen_ = false;
  // The loaded file ended without its end-of-file record.
  bool loppuTietuePuuttuu_ = false;
  bool tietueitaLopunJälkeen_ = false;  // the loaded file has data records after its end record
  // The progress window has been waited for until it is on screen.
  bool edistyminenNäytöllä_ = false;
  bool näytetty_ = false;

  QLabel* Label1_;
  QLineEdit* txtTiedosto_;
  QLabel* Label2_;
  QLineEdit* txtTavut_;
  QLabel* Label3_;
  QComboBox* cmbPortti_;
  QGroupBox* Frame1_;
  std::array<QRadioButton*, 4> optPIC_;
  QGroupBox* Frame2_;
  std::array<QRadioButton*, 4> optOsk_;
  QCheckBox* chkVarmista_;
  QCheckBox* chkKorjaus_;
  QCheckBox* chkWatchDog_;
  QPushButton* cmdTiedosto_;
  QPushButton* cmdLue_;
  QPushButton* cmdOhjelmoi_;
  QPushButton* cmdLoppu_;
};

}  // namespace sirutin
