// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/form1.h"

#include <algorithm>
#include <memory>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QTimer>
#include <QWindow>

#include "device/ikkunan_tarkistus.h"
#include "device/konfiguraatio.h"
#include "device/lue.h"
#include "device/tunnistus.h"
#include "hex/lataa.h"
#include "hex/tallenna.h"
#include "link/sarjaportti.h"
#include "tyo/kirjoitustyo.h"
#include "tyo/lukutyo.h"
#include "tyo/sirunvalinta.h"
#include "ui/asetukset.h"
#include "ui/dialogit.h"
#include "ui/form2.h"
#include "ui/geometria.h"
#include "ui/kuvake.h"
#include "ui/porttivalitsin.h"
#include "ui/tiedostonimet.h"

namespace sirutin {

namespace {

// TallennusTiedosto's two answers that are not a file name.
const QString kKysyUudelleen = QStringLiteral("*");
const QString kPeruttu = QStringLiteral("-");

QString Teksti(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// Asks whether to write after the warning `huomio`; true on yes.
bool KirjoitetaankoSilti(Dialogit& dialogit, QWidget* omistaja, const QString& huomio) {
  return dialogit.Kysymys(omistaja, QStringLiteral("Varmista!"),
                          huomio + QStringLiteral("\n\nKirjoitetaanko silti?")) ==
         Dialogit::Vastaus::Kyllä;
}

// "Ei valittu" and COM1-COM4; the listed devices follow.
constexpr int kKiinteitäPortteja = 5;

// How long a progress window just shown is waited for to come on screen. The
// window manager maps it within milliseconds; the limit only keeps a window
// that is never mapped (its owner minimised) from holding the operation.
constexpr int kNäytölleMs = 1000;

// How long after the first showing, and how often, the window looks whether
// the window manager has told its frame's size. A window manager frames a
// new window within milliseconds; a machine under load may take longer.
constexpr int kKehysOdotusMs = 3000;
constexpr int kKehysKatseluMs = 10;

// The port list asks its sources again whenever it is opened.
class Porttilista final : public QComboBox {
 public:
  using QComboBox::QComboBox;
  std::function<void()> avattaessa;

  void showPopup() override {
    if (avattaessa) avattaessa();
    QComboBox::showPopup();
  }
};

// Only the selected button of an option group is a Tab stop: Tab enters the
// group at its selected button, and the arrow keys move within the group.
void AsetaSarkainpysäkki(const std::array<QRadioButton*, 4>& ryhmä) {
  for (QRadioButton* nappi : ryhmä) {
    const Qt::FocusPolicy tapa = nappi->focusPolicy();
    nappi->setFocusPolicy(nappi->isChecked() ? Qt::FocusPolicy(tapa | Qt::TabFocus)
                                             : Qt::FocusPolicy(tapa & ~Qt::TabFocus));
  }
}

}  // namespace

Form1::Form1(Palvelut palvelut)
    : QWidget(nullptr),
      kello_(palvelut.kello),
      dialogit_(palvelut.dialogit),
      asetukset_(palvelut.asetukset),
      porttilähteet_(std::move(palvelut.porttilähteet)),
      portti_(std::make_unique<Porttivalitsin>(
          [this](int16_t numero) { return Laite(numero); },
          palvelut.porttiTehdas([this](int16_t numero) { return Laite(numero); }),
          std::move(palvelut.ftdiTehdas), palvelut.kello)) {
  linkki_ = std::make_unique<Linkki>(*portti_, palvelut.kello, tila_, *this);
  RakennaOhjaimet();
  Käynnistys();
}

Form1::~Form1() {
  form2_.reset();
  if (portti_->PortOpen()) portti_->Sulje();
}

void Form1::RakennaOhjaimet() {
  setObjectName(QStringLiteral("Form1"));
  setFont(ArialFontti(8.25, false));
  setWindowIcon(SirutinKuvake());
  const double dpi = NäytönDpi();
  resize(Pikseleiksi(geometria::kForm1Alue, dpi).size());

  const QFont normaali = ArialFontti(8.25, false);
  const QFont lihava = ArialFontti(8.25, true);
  auto nimeä = [](QWidget* w, const char* nimi) {
    w->setObjectName(QString::fromUtf8(nimi));
    return w;
  };

  Label1_ = new QLabel(QStringLiteral("Tiedosto"), this);
  txtTiedosto_ = new QLineEdit(this);
  Label2_ = new QLabel(QStringLiteral("Tavuja"), this);
  txtTavut_ = new QLineEdit(this);
  Label3_ = new QLabel(QStringLiteral("Sarjaportti"), this);
  auto* porttilista = new Porttilista(this);
  porttilista->avattaessa = [this] { PäivitäPortit(); };
  cmbPortti_ = porttilista;
  // A drop-down list with an edit field. What is typed there is never added
  // to the list and selects nothing; only choosing an entry counts. The edit
  // field is made at once so that it follows the list in the focus chain, as
  // QWidget::setTabOrder expects of a compound control.
  cmbPortti_->setEditable(true);
  cmbPortti_->setInsertPolicy(QComboBox::NoInsert);
  cmbPortti_->setCompleter(nullptr);
  // QComboBox selects an entry whose text matches the field when editing
  // finishes, and reports it as a choice; typing must change nothing here.
  QObject::disconnect(cmbPortti_->lineEdit(), &QLineEdit::editingFinished, cmbPortti_, nullptr);
  Frame1_ = new QGroupBox(QStringLiteral("Kontrolleri"), this);
  Frame2_ = new QGroupBox(QStringLiteral("Oskillaattori"), this);
  nimeä(Label1_, "Label1");
  nimeä(txtTiedosto_, "txtTiedosto");
  nimeä(Label2_, "Label2");
  nimeä(txtTavut_, "txtTavut");
  nimeä(Label3_, "Label3");
  nimeä(cmbPortti_, "cmbPortti");
  nimeä(Frame1_, "Frame1");
  nimeä(Frame2_, "Frame2");
  for (QWidget* w : {static_cast<QWidget*>(Label1_), static_cast<QWidget*>(Label2_),
                     static_cast<QWidget*>(Label3_), static_cast<QWidget*>(Frame1_),
                     static_cast<QWidget*>(Frame2_)}) {
    w->setFont(lihava);
  }
  // Locked: the user can select and copy the text but not change it.
  txtTiedosto_->setReadOnly(true);
  txtTavut_->setReadOnly(true);

  cmbPortti_->addItems({QStringLiteral("Ei valittu"), QStringLiteral("COM1"),
                        QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
  PäivitäPortit();
  cmbPortti_->setCurrentIndex(-1);
  cmbPortti_->setEditText(QStringLiteral("Combo1"));

  const std::array<const char*, 4> oskTekstit{"L&P", "&XT", "&HS", "&RC"};
  for (int i = 0; i < 4; ++i) {
    optPIC_[i] = new QRadioButton(QString::fromUtf8(kRyhmät[i].ikkunaTeksti), Frame1_);
    optPIC_[i]->setObjectName(QStringLiteral("optPIC(%1)").arg(i));
    optPIC_[i]->setFont(normaali);
    optOsk_[i] = new QRadioButton(QString::fromUtf8(oskTekstit[i]), Frame2_);
    optOsk_[i]->setObjectName(QStringLiteral("optOsk(%1)").arg(i));
    optOsk_[i]->setFont(normaali);
  }
  optPIC_[kOletusRyhmä]->setChecked(true);
  optOsk_[1]->setChecked(true);

  chkVarmista_ = new QCheckBox(QStringLiteral("&Varmista kirjoitus"), this);
  chkKorjaus_ = new QCheckBox(QStringLiteral("Korjaa virheet"), this);
  chkWatchDog_ = new QCheckBox(QStringLiteral(" &Watchdog käytössä"), this);
  nimeä(chkVarmista_, "chkVarmista");
  nimeä(chkKorjaus_, "chkKorjaus");
  nimeä(chkWatchDog_, "chkWatchDog");
  chkVarmista_->setChecked(true);

  cmdTiedosto_ = new QPushButton(QStringLiteral("Lataa &tiedosto"), this);
  cmdLue_ = new QPushButton(QStringLiteral("&Lue kontrollerista"), this);
  cmdOhjelmoi_ = new QPushButton(QStringLiteral("&Kirjoita kontrolleriin"), this);
  cmdLoppu_ = new QPushButton(QStringLiteral("&Sulje ohjelma"), this);
  nimeä(cmdTiedosto_, "cmdTiedosto");
  nimeä(cmdLue_, "cmdLue");
  nimeä(cmdOhjelmoi_, "cmdOhjelmoi");
  nimeä(cmdLoppu_, "cmdLoppu");
  // No default (Enter) and no cancel (Esc) button.
  for (QPushButton* b : {cmdTiedosto_, cmdLue_, cmdOhjelmoi_, cmdLoppu_}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  cmdOhjelmoi_->setEnabled(false);

  Sijoita(this, geometria::kForm1, dpi);
  AsetaTabJärjestys(this, geometria::kForm1);
  // After the chain is made: it passes over controls that Tab does not stop at.
  AsetaSarkainpysäkki(optPIC_);
  AsetaSarkainpysäkki(optOsk_);
  cmdTiedosto_->setFocus();

  // The handlers are connected after the design state is built, so that only
  // the start-up's own changes run them.
  connect(cmbPortti_, &QComboBox::activated, this, &Form1::cmbPorttiClick);
  connect(cmbPortti_->lineEdit(), &QLineEdit::editingFinished, this, &Form1::PalautaPorttiteksti);
  connect(chkVarmista_, &QCheckBox::toggled, this, &Form1::chkVarmistaClick);
  for (int i = 0; i < 4; ++i) {
    connect(optPIC_[i], &QRadioButton::toggled, this, [this, i](bool valittu) {
      AsetaSarkainpysäkki(optPIC_);
      if (valittu) optPICClick(i);
    });
    connect(optOsk_[i], &QRadioButton::toggled, this, [this, i](bool valittu) {
      AsetaSarkainpysäkki(optOsk_);
      if (valittu) optOskClick(i);
    });
  }
  connect(cmdTiedosto_, &QPushButton::clicked, this, &Form1::cmdTiedostoClick);
  connect(cmdOhjelmoi_, &QPushButton::clicked, this, &Form1::cmdOhjelmoiClick);
  connect(cmdLue_, &QPushButton::clicked, this, &Form1::cmdLueClick);
  connect(cmdLoppu_, &QPushButton::clicked, this, &Form1::cmdLoppuClick);
}

void Form1::Käynnistys() {
  const Asetukset a = LueAsetukset(asetukset_);
  tila_.PorttiNumero = a.Sarjaportti;
  if (!a.SarjaporttiLaite.isEmpty()) {
    auto löytö = std::find_if(laitteet_.begin(), laitteet_.end(), [&](const Porttimerkintä& m) {
      return m.laite == a.SarjaporttiLaite;
    });
    const std::optional<Porttimerkintä> merkintä = Merkintä(a.SarjaporttiLaite);
    if (löytö == laitteet_.end() && merkintä) {
      // Absent now (an adapter left unplugged for this start): it stays
      // chosen, as the list keeps any chosen device, and says why it cannot
      // be opened when a write or read tries it.
      laitteet_.push_back(*merkintä);
      cmbPortti_->addItem(merkintä->nimi);
      löytö = laitteet_.end() - 1;
    }
    // Kept for saving until the user chooses an entry.
    if (merkintä) tallennettuLaite_ = a.SarjaporttiLaite;
    if (löytö != laitteet_.end()) {
      tila_.PorttiNumero = static_cast<int16_t>(kKiinteitäPortteja + (löytö - laitteet_.begin()));
    }
  }
  MerkitsePortit();
  tila_.OletusPolku = a.Oletuspolku.toStdString();
  tila_.McuValinta = a.OletusMCU;
  tila_.OskValinta = a.Oletusoskillaattori;
  // Setting a value runs the control's handler when the value changes: a
  // stored "Varmistus" of 0 disables chkKorjaus before "Korjaus" ticks it.
  chkVarmista_->setChecked(a.Varmistus == 1);
  chkWatchDog_->setChecked(a.Watchdog == 1);
  chkKorjaus_->setChecked(a.Korjaus == 1);
  // The list's handler would find the index equal to PorttiNumero and change
  // nothing: the port is not told its number until it is first opened.
  cmbPortti_->setCurrentIndex(tila_.PorttiNumero);
  PalautaPorttiteksti();
  optPIC_[tila_.McuValinta]->setChecked(true);
  optOsk_[tila_.OskValinta]->setChecked(true);
  setWindowTitle(
      QStringLiteral("Sirutin v%1.%2").arg(SIRUTIN_VERSIO_MAJOR).arg(SIRUTIN_VERSIO_MINOR));
}

bool Form1::KeskitäNäytölle() {
  const QScreen* näyttö = screen();
  if (näyttö == nullptr) return true;
  const QMargins kehys = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  QRect alue(QPoint(0, 0), size().grownBy(kehys));
  alue.moveCenter(näyttö->availableGeometry().center());
  // The inside's place, inside the frame: setGeometry places the inside
  // whatever the window manager does with a frame's place (move() gives the
  // frame's corner, which a window manager that has not yet framed the
  // window takes for the inside's).
  setGeometry(QRect(alue.topLeft() + QPoint(kehys.left(), kehys.top()), size()));
  return !kehys.isNull();
}

void Form1::KeskitäKunKehysTiedetään() {
  auto* ajastin = new QTimer(this);
  ajastin->setInterval(kKehysKatseluMs);
  auto kertoja = std::make_shared<int>(0);
  connect(ajastin, &QTimer::timeout, this, [this, ajastin, kertoja] {
    // Without a window manager there is no frame to wait for.
    const bool tiedossa = windowHandle() && !windowHandle()->frameMargins().isNull();
    if (tiedossa) KeskitäNäytölle();
    if (tiedossa || ++*kertoja * kKehysKatseluMs >= kKehysOdotusMs) ajastin->deleteLater();
  });
  ajastin->start();
}

void Form1::showEvent(QShowEvent* tapahtuma) {
  QWidget::showEvent(tapahtuma);
  if (näytetty_) return;
  näytetty_ = true;
  if (testAttribute(Qt::WA_Moved)) return;
  if (!KeskitäNäytölle()) KeskitäKunKehysTiedetään();
}

// --- Port list ------------------------------------------------------------

void Form1::PäivitäPortit() {
  std::vector<Porttimerkintä> uudet = KerääPortit(porttilähteet_);
  const std::optional<Porttimerkintä> valittu = ValittuLaite();
  std::ptrdiff_t valitunPaikka = -1;
  if (valittu) {
    const auto löytö = std::find_if(uudet.begin(), uudet.end(), [&](const Porttimerkintä& m) {
      return m.laite == valittu->laite;
    });
    valitunPaikka = löytö - uudet.begin();
    if (löytö == uudet.end()) uudet.push_back(*valittu);
  }
  if (uudet == laitteet_) return;

  laitteet_ = std::move(uudet);
  const QSignalBlocker hiljaa(cmbPortti_);
  while (cmbPortti_->count() > kKiinteitäPortteja) cmbPortti_->removeItem(cmbPortti_->count() - 1);
  for (const Porttimerkintä& m : laitteet_) cmbPortti_->addItem(m.nimi);
  if (valittu) {
    tila_.PorttiNumero = static_cast<int16_t>(kKiinteitäPortteja + valitunPaikka);
    // The entry stays chosen, wherever the removal left the list's choice.
    cmbPortti_->setCurrentIndex(tila_.PorttiNumero);
    PalautaPorttiteksti();
  }
  MerkitsePortit();
}

void Form1::MerkitsePortit() {
  int leveys = 0;
  const QFontMetrics mitat(cmbPortti_->view()->font());
  auto* malli = qobject_cast<QStandardItemModel*>(cmbPortti_->model());
  for (int i = 0; i < cmbPortti_->count(); ++i) {
    const QString laite = Teksti(Laite(static_cast<int16_t>(i)));
    const std::ptrdiff_t j = i - kKiinteitäPortteja;
    const QString syy =
        j >= 0 && j < std::ssize(laitteet_) ? laitteet_[static_cast<size_t>(j)].syy : QString();
    // A device that is there but cannot be opened: seen, with its reason,
    // and never chosen.
    const QString vihje = syy.isEmpty() ? laite : syy;
    cmbPortti_->setItemData(i, vihje.isEmpty() ? QVariant() : QVariant(vihje), Qt::ToolTipRole);
    if (malli != nullptr) malli->item(i)->setEnabled(syy.isEmpty());
    leveys = std::max(leveys, mitat.horizontalAdvance(cmbPortti_->itemText(i)));
  }
  // The entries' own margins and a scroll bar's width beside the text.
  const int reunat = 4 * cmbPortti_->view()->frameWidth() + 16 +
                     cmbPortti_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  cmbPortti_->view()->setMinimumWidth(std::max(leveys + reunat, cmbPortti_->width()));
}

void Form1::PalautaPorttiteksti() {
  const int valittu = cmbPortti_->currentIndex();
  if (valittu < 0) return;
  cmbPortti_->setEditText(SuljettuTeksti(Teksti(Laite(static_cast<int16_t>(valittu))),
                                         cmbPortti_->itemText(valittu)));
  // The start of an entry too long for the field, not its end.
  cmbPortti_->lineEdit()->setCursorPosition(0);
}

std::optional<Porttimerkintä> Form1::ValittuLaite() const {
  const int i = tila_.PorttiNumero - kKiinteitäPortteja;
  if (i < 0 || i >= static_cast<int>(laitteet_.size())) return std::nullopt;
  return laitteet_[static_cast<size_t>(i)];
}

std::string Form1::Laite(int16_t numero) const {
  if (numero >= 1 && numero < kKiinteitäPortteja) return Sarjaportti::OletusNimi(numero);
  const int i = numero - kKiinteitäPortteja;
  if (i < 0 || i >= static_cast<int>(laitteet_.size())) return {};
  return laitteet_[static_cast<size_t>(i)].laite.toStdString();
}

// --- Selections ---------------------------------------------------------

bool Form1::optPIC(int i) const {
  return i >= 0 && i < 4 && optPIC_[i]->isChecked();
}
bool Form1::optOsk(int i) const {
  return i >= 0 && i < 4 && optOsk_[i]->isChecked();
}
int Form1::chkVarmista() const {
  return chkVarmista_->isChecked() ? 1 : 0;
}
int Form1::chkKorjaus() const {
  return chkKorjaus_->isChecked() ? 1 : 0;
}
int Form1::chkWatchDog() const {
  return chkWatchDog_->isChecked() ? 1 : 0;
}

// --- Messages -----------------------------------------------------------

QWidget* Form1::ViestinOmistaja() {
  return form2_ ? static_cast<QWidget*>(form2_.get()) : this;
}

void Form1::Virheviesti(const std::string& viesti) {
  dialogit_.Ilmoitus(ViestinOmistaja(), Dialogit::Kuvake::Pysäytys, QStringLiteral("Huomio!"),
                     Teksti(viesti));
}

void Form1::Virheilmoitus(const Virhe& virhe) {
  std::string teksti = VirheTeksti(virhe);
  // An FTDI adapter that cannot be opened (unplugged, no permission, in use),
  // or that was pulled out before a reset, says why in the same box: the
  // entry alone cannot tell it. The serial port's opening messages stay as
  // they are.
  if (PortinVirhe(virhe.koodi) && portti_->FtdiKäytössä() &&
      (!portti_->PortOpen() || portti_->LinjaVika()) && !portti_->Syy().empty()) {
    teksti += "\n\n" + portti_->Syy();
  }
  Virheviesti(teksti);
}

void Form1::ValmisViesti(const std::string& teksti) {
  // The user has closed the window while the write ran on: no final box.
  if (suljePyydetty_) return;
  dialogit_.Ilmoitus(ViestinOmistaja(), Dialogit::Kuvake::Ei, QStringLiteral("Valmis"),
                     Teksti(teksti));
}

// --- Progress -------------------------------------------------------------

void Form1::AsetaPalkinMaksimi(int maksimi) {
  if (form2_) form2_->AsetaPalkinMaksimi(maksimi);
}
void Form1::AsetaPalkinArvo(int arvo) {
  if (form2_) form2_->AsetaPalkinArvo(arvo);
}
void Form1::AsetaProsentti(const std::string& teksti) {
  if (form2_) form2_->AsetaProsentti(teksti);
}
void Form1::AsetaPainike(const std::string& teksti) {
  if (form2_) form2_->AsetaPainike(teksti);
}
void Form1::NäytäKorjaukset(bool näkyvissä) {
  if (form2_) form2_->NäytäKorjaukset(näkyvissä);
}
void Form1::AsetaKorjaukset(const std::string& teksti) {
  if (form2_) form2_->AsetaKorjaukset(teksti);
}

// --- The window around an operation ---------------------------------------

void Form1::SalliTapahtumat() {
  QCoreApplication::processEvents();
  if (form2_ && !edistyminenNäytöllä_) OdotaEdistyminenNäytölle();
  // A close asked for while the operation runs keeps asking it to stop.
  if (suljePyydetty_) tila_.Keskeytys = true;
}

void Form1::OdotaEdistyminenNäytölle() {
  // Once per window: the first events after showing it. The window manager
  // maps a new window a moment after it is shown, and the write's start wait
  // that follows lets no events run: unmapped, the window would stay blank
  // through the wait and first show the percentage of a later step.
  edistyminenNäytöllä_ = true;
  const QDeadlineTimer määräaika(kNäytölleMs);
  QTimer herätys;  // wakes the wait below even when no event comes
  herätys.start(10);
  while (!form2_->testAttribute(Qt::WA_Mapped) && !määräaika.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  // Painted now and handed to the window system before the sequence goes on.
  form2_->repaint();
  QGuiApplication::sync();
}

void Form1::Piippaa() {
  dialogit_.Piippaa();
}

void Form1::AsetaTavut(const std::string& teksti) {
  txtTavut_->setText(Teksti(teksti));
}

void Form1::AloitaToiminto() {
  toiminnassa_ = true;
  setCursor(Qt::WaitCursor);
  EstäNapit();
  form2_ = std::make_unique<Form2>(tila_, this);
  form2_->Keskitä(*this);
  form2_->show();
  edistyminenNäytöllä_ = false;
}

void Form1::LopetaToiminto() {
  form2_.reset();
  SalliNapit();
  unsetCursor();
  toiminnassa_ = false;
}

void Form1::SuljeEdistyminen() {
  form2_.reset();
}

void Form1::EstäNapit() {
  SalliLukittavat(false);
}

void Form1::SalliNapit() {
  // cmdOhjelmoi too: after a read the images hold what was read, and they can
  // be written into another controller.
  SalliLukittavat(true);
}

void Form1::SalliLukittavat(bool sallittu) {
  // In this order; a disabled frame disables its option buttons.
  for (QWidget* w : {static_cast<QWidget*>(cmdTiedosto_), static_cast<QWidget*>(cmdOhjelmoi_),
                     static_cast<QWidget*>(cmdLoppu_), static_cast<QWidget*>(cmdLue_),
                     static_cast<QWidget*>(cmbPortti_), static_cast<QWidget*>(Frame1_),
                     static_cast<QWidget*>(Frame2_)}) {
    w->setEnabled(sallittu);
  }
  // Only a whole image is written: after a stopped or failed read the write
  // stays disabled until a file is loaded or a read completes.
  if (sallittu && !kuvaKokonainen_) cmdOhjelmoi_->setEnabled(false);
}

void Form1::ToimintoPäättyi() {
  if (!suljePyydetty_) return;
  suljePyydetty_ = false;
  close();
}

void Form1::closeEvent(QCloseEvent* tapahtuma) {
  if (toiminnassa_) {
    // The click handler is still on the stack: ask the operation to stop and
    // close when it returns. The write stops at its next written location,
    // and never goes on to the configuration word once asked.
    tila_.Keskeytys = true;
    suljePyydetty_ = true;
    tapahtuma->ignore();
    return;
  }
  tapahtuma->accept();
}

// --- Handlers -------------------------------------------------------------

void Form1::cmbPorttiClick(int indeksi) {
  // The user's own choice: from now on it is the one saved.
  tallennettuLaite_.clear();
  PalautaPorttiteksti();
  if (indeksi == tila_.PorttiNumero) return;
  if (portti_->PortOpen()) portti_->Sulje();
  tila_.PorttiNumero = static_cast<int16_t>(indeksi);
  portti_->CommPort(tila_.PorttiNumero);
}

void Form1::chkVarmistaClick() {
  chkKorjaus_->setEnabled(chkVarmista_->isChecked());
}

void Form1::optPICClick(int indeksi) {
  tila_.McuValinta = static_cast<int16_t>(indeksi);
}

void Form1::optOskClick(int indeksi) {
  tila_.OskValinta = static_cast<int16_t>(indeksi);
}

void Form1::cmdTiedostoClick() {
  cmdOhjelmoi_->setEnabled(false);
  kuvaKokonainen_ = false;
  txtTiedosto_->clear();
  txtTavut_->clear();
  const std::optional<QString> nimi =
      dialogit_.AvaaTiedosto(this, Teksti(tila_.OletusPolku), QString::fromUtf8(kTiedostoSuodatin));
  if (!nimi) return;
  Lataustiedot lataus;
  if (!LataaTiedosto(tila_, *this, TiedostoJärjestelmälle(*nimi), &lataus)) return;
  kuvaKokonainen_ = true;
  loppuTietuePuuttuu_ = !lataus.loppuTietue;
  tietueitaLopunJälkeen_ = lataus.tietueitaLopunJälkeen;
  txtTiedosto_->setText(QDir::toNativeSeparators(*nimi));
  tila_.OletusPolku = TiedostonKansio(*nimi).toStdString();
  tila_.TavuMaara = int32_t{tila_.DataMaara} + tila_.OhjelmaLoppu + 9;
  txtTavut_->setText(QString::number(tila_.TavuMaara));
  cmdOhjelmoi_->setEnabled(true);
  cmdOhjelmoi_->setFocus();
}

// The window's write: its boxes ask, its port is the chosen entry, and its
// look at the chip may refuse it or ask about it.
class Form1::Kirjoitus final : public KirjoituksenOsapuoli {
 public:
  explicit Kirjoitus(Form1& f) : f_(f) {}

  // The end of the job in the window, however it ended.
  void Päättyi() {
    if (!avattu_) return;
    if (!lopetettu_) f_.portti_->VapautaFtdi();
    f_.ToimintoPäättyi();
  }

  Ikkuna& ikkuna() override { return f_; }
  Linkki& linkki() override { return *f_.linkki_; }

  std::optional<Työntulos> AvaaPortti(const Sirunvalinta&) override {
    // An open port was opened with PorttiNumero: choosing another entry closes it.
    if (!f_.portti_->PortOpen()) {
      f_.portti_->CommPort(f_.tila_.PorttiNumero);
      if (!f_.portti_->Avaa()) {
        f_.Virheilmoitus({Virhekoodi::EiValittuaPorttia});
        f_.tila_.PorttiNumero = 0;
        f_.cmbPortti_->setCurrentIndex(0);
        f_.PalautaPorttiteksti();
        return Työntulos::Epäonnistui;
      }
    }
    avattu_ = true;
    return std::nullopt;
  }

  std::optional<Työntulos> Tunnista(Sirunvalinta& valinta) override {
    const std::optional<IkkunanSiru> siru = f_.TarkistaSiru(IkkunanTyö::Kirjoitus);
    if (!siru) return Työntulos::Epäonnistui;
    // The chip that named itself is the one written; a blank 16F84 goes by
    // the option.
    valinta = ValitseSiru(std::nullopt, f_.tila_.McuValinta, siru->malli);
    return std::nullopt;
  }

  bool Jatketaanko(Kirjoitusvaroitus, const std::string& teksti) override {
    return KirjoitetaankoSilti(f_.dialogit_, &f_, Teksti(teksti));
  }

  // The erased word is told in a box of its own before the write, while
  // the user can still think again about the file; the other notes are
  // sirutin-cli's, as they always were.
  void Huomio(Kirjoitushuomio laji, const std::string& teksti) override {
    if (laji != Kirjoitushuomio::TyhjäSana) return;
    f_.dialogit_.Ilmoitus(&f_, Dialogit::Kuvake::Ei, QStringLiteral("Huomio"), Teksti(teksti));
  }

  // The option's: the window writes a chip that did not name itself (a
  // blank 16F84) as the option says.
  uint16_t PolttoviiveNimettömälle() const override { return 0; }

  void Lopeta() override {
    f_.portti_->VapautaFtdi();
    f_.LopetaToiminto();
    f_.cmdOhjelmoi_->setFocus();
    lopetettu_ = true;
  }

 private:
  Form1& f_;
  bool avattu_ = false;     // the job went as far as the port
  bool lopetettu_ = false;  // the write ran and its window has been closed
};

void Form1::cmdOhjelmoiClick() {
  // Before the chip is asked only what no chip could hold is refused; the
  // chip in the socket decides the rest.
  Kirjoitus kirjoitus(*this);
  Kirjoitustyö(tila_, ValitseSiru(std::nullopt, tila_.McuValinta),
               {loppuTietuePuuttuu_, tietueitaLopunJälkeen_}, kirjoitus);
  kirjoitus.Päättyi();
}

std::optional<IkkunanSiru> Form1::TarkistaSiru(IkkunanTyö työ) {
  // Locked as for the job itself; a close asked for meanwhile stops it.
  toiminnassa_ = true;
  setCursor(Qt::WaitCursor);
  EstäNapit();
  tila_.Keskeytys = false;
  IkkunanSiru siru;
  const LuvunTulos tulos =
      TarkistaIkkunanSiru(*portti_, kello_, tila_.PorttiNumero, *this, tila_.McuValinta, työ, siru);
  SalliNapit();
  unsetCursor();
  toiminnassa_ = false;
  if (tulos != LuvunTulos::Valmis) return std::nullopt;
  if (!siru.sallittu) {
    Virheviesti(siru.viesti);
    return std::nullopt;
  }
  // A chip of a size no option has: asked, and only a yes goes on.
  if (siru.kysymys && dialogit_.KylläTaiEi(this, QStringLiteral("Varmista!"),
                                           Teksti(*siru.kysymys)) != Dialogit::Vastaus::Kyllä) {
    return std::nullopt;
  }
  return siru;
}

// The window's read: the port opens with the chip's reset, and its look at
// the chip may refuse it or ask about it.
class Form1::Luku final : public LuvunOsapuoli {
 public:
  explicit Luku(Form1& f) : f_(f) {}

  Ikkuna& ikkuna() override { return f_; }
  Linkki& linkki() override { return *f_.linkki_; }
  std::optional<Työntulos> AvaaPortti(const Sirunvalinta&) override { return std::nullopt; }

  std::optional<Työntulos> Tunnista(Sirunvalinta& valinta) override {
    const std::optional<IkkunanSiru> siru = f_.TarkistaSiru(IkkunanTyö::Luku);
    if (!siru) return Työntulos::Epäonnistui;
    valinta = ValitseSiru(std::nullopt, f_.tila_.McuValinta, siru->malli);
    return std::nullopt;
  }

  // The read overwrites the images from its first word; a refused chip
  // leaves them as they are.
  void Aloitetaan() override {
    f_.kuvaKokonainen_ = false;
    luettu_ = true;
  }

  bool luettu() const { return luettu_; }

 private:
  Form1& f_;
  bool luettu_ = false;
};

void Form1::cmdLueClick() {
  Luku luku(*this);
  Sirunvalinta valinta = ValitseSiru(std::nullopt, tila_.McuValinta);
  const Työntulos tulos = Lukutyö(tila_, valinta, luku);
  portti_->VapautaFtdi();
  if (!luku.luettu()) {
    ToimintoPäättyi();
    return;
  }
  if (tulos == Työntulos::Valmis) {
    kuvaKokonainen_ = true;
    loppuTietuePuuttuu_ = false;
    tietueitaLopunJälkeen_ = false;
    cmdOhjelmoi_->setEnabled(true);
  } else {
    cmdOhjelmoi_->setEnabled(false);
  }
  if (tulos == Työntulos::Valmis && !suljePyydetty_) {
    // Asked until the images are saved or the user cancels: a long read is
    // never lost to a name that cannot be written.
    for (;;) {
      const QString nimi = TallennusTiedosto();
      if (nimi == kPeruttu) break;
      if (nimi == kKysyUudelleen) continue;
      std::string syy;
      if (!TallennaTiedosto(tila_, TiedostoJärjestelmälle(nimi), &syy)) {
        Virheviesti(
            TallennusEpäonnistui(QDir::toNativeSeparators(nimi), Teksti(syy)).toStdString());
        continue;
      }
      txtTiedosto_->setText(QDir::toNativeSeparators(nimi));
      break;
    }
  }
  ToimintoPäättyi();
}

void Form1::cmdLoppuClick() {
  if (portti_->PortOpen()) portti_->Sulje();
  Asetukset a;
  if (const std::optional<Porttimerkintä> laite = ValittuLaite()) {
    a.SarjaporttiLaite = laite->laite;
  } else if (tila_.PorttiNumero == 0 && !tallennettuLaite_.isEmpty()) {
    a.SarjaporttiLaite = tallennettuLaite_;
  } else if (tila_.PorttiNumero < kKiinteitäPortteja) {
    a.Sarjaportti = tila_.PorttiNumero;
  }
  a.Oletuspolku = Teksti(tila_.OletusPolku);
  a.OletusMCU = tila_.McuValinta;
  a.Oletusoskillaattori = tila_.OskValinta;
  a.Varmistus = static_cast<int16_t>(chkVarmista());
  a.Watchdog = static_cast<int16_t>(chkWatchDog());
  a.Korjaus = static_cast<int16_t>(chkKorjaus());
  TallennaAsetukset(asetukset_, a);
  // The last window closing ends the application.
  close();
}

QString Form1::TallennusTiedosto() {
  txtTiedosto_->clear();
  // Saving does not change OletusPolku.
  const std::optional<QString> nimi = dialogit_.TallennaNimellä(
      this, Teksti(tila_.OletusPolku), QString::fromUtf8(kTiedostoSuodatin));
  if (!nimi) return kPeruttu;
  if (QFileInfo(*nimi).isFile()) {
    const QString kysymys = QStringLiteral("Tiedosto ") + QDir::toNativeSeparators(*nimi) +
                            QStringLiteral(" on jo olemassa! Kirjoitetaanko yli?");
    switch (dialogit_.Kysymys(this, QStringLiteral("Varmista!"), kysymys)) {
      case Dialogit::Vastaus::Kyllä:
        return *nimi;
      case Dialogit::Vastaus::Ei:
        return kKysyUudelleen;
      case Dialogit::Vastaus::Peruuta:
        return kPeruttu;
    }
    return kPeruttu;
  }
  return *nimi;
}

}  // namespace sirutin
