// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A model of an FTDI USB adapter (an FT232R) in synchronous bit-bang mode with
// the programmer and a simulated chip behind it, behind the same seam that
// libftdi sits behind. It runs the real FTDI backend (FtdiPortti) in the
// tests and on sim-ftdi ports.
//
// What it reproduces:
//  - The pins: D0 TXD, D2 RTS#, D3 CTS#, D4 DTR#, active low. An output pin
//    shows the output latch, an input pin its pull-up (high), except CTS#,
//    which the cable pulls low while the chip's data pin shows a 1.
//  - The output latch starts all low and is written by every byte, whatever
//    the pin directions: switching a pin to output drives what the latch
//    holds. The model assumes the worst of the chips (all low).
//  - Synchronous mode: for each byte written the adapter samples every pin,
//    then drives the byte. Samples go to a read buffer (256 bytes by
//    default); a byte is driven only while the buffer has room for its
//    sample, so a write that runs more than a buffer ahead of its read stalls
//    and fails with a timeout. Samples nobody read stay for the next read.
//  - Time: a transfer takes the round trip (half before the first byte, half
//    after the last) plus one byte time per byte, at the baud value times
//    the bit-bang multiple (64: libftdi's 4 and the FT232R's 16, unless the
//    settings or AsetaTahtiKerroin make it another, as an adapter that does
//    not keep to the documented figure would). The time
//    moves the shared clock in whole milliseconds, the rest kept in
//    microseconds; a wait of the host in between starts it afresh. The
//    samples go back in 62-byte packets, and a transfer whose last packet
//    is not full waits the whole latency timer on top.
//  - The bus (Asetukset): a round trip (0-20 ms), a gap before the host
//    resubmits an IN transfer that ended (0-2 ms), a random delay of up to
//    värinäUs on each transfer (seeded, so a run repeats), the read buffer's
//    size and the IN transfers the host keeps queued. Queued transfers
//    overlap as on a host controller: a packet goes as soon as it is full
//    (or short, at the latency timer) and an IN transfer is at the adapter.
//    A transfer ends after 64 packets, at a short packet or with the last
//    sample of an exchange; the host then queues a new one, which reaches
//    the adapter a round trip, the gap and its delay later. While no IN
//    transfer is at the adapter its buffer fills, and once full the adapter
//    stops clocking until one comes. LukuKatkoja() counts the transfers
//    that ended with no other at the adapter behind them while samples were
//    still to come: the host's view of a buffer that may have filled.
//  - Exchanges in flight (Aloita, Valmis): the host's bulk-IN reads take the
//    samples as the bus above lets them. The bytes of an
//    exchange begun while another is in flight follow that one's on the
//    pins at once if they reach the adapter in time: half a round trip
//    after the host began them, and the host begins the next only when it
//    has the samples it waits for, half a round trip after they left the
//    adapter. The adapter's clock (the shared one, which the chip sees)
//    runs ahead of the host's meanwhile and they meet when nothing is left
//    in flight. An exchange's last packet that is not full goes when the
//    next exchange's samples fill it, or at the latency timer, whichever
//    comes first.
//  - The programmer's pins are the chip core's (siru_ydin.h), with no serial
//    port in between: a change of the asserted state of RTS or DTR is a
//    clock or data event (DTR first when both change in one byte), the
//    falling edge of TXD pulls MCLR low for the reset byte's 30 ms, and the
//    lines drop when the adapter is closed or unplugged. The chip's recording
//    shows the adapter opening and closing and the line changes in order, as
//    a serial port's would; the samples are taken with Datapinni and
//    recorded nowhere.
//  - The serial driver is detached while the device is open.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "link/ftdi_laite.h"
#include "link/kello.h"
#include "sim/siru_ydin.h"

namespace sirutin {

class SimuloituFtdi final : public FtdiLaite {
 public:
  struct Asetukset {
    uint32_t kierrosaikaUs = 1000;  // one USB round trip: a full-speed frame
    uint32_t uudelleenUs = 0;       // the host's gap before it queues a new IN transfer
    uint32_t värinäUs = 0;          // each transfer up to this much later, at random
    uint32_t siemen = 1;            // the random delays' seed: the same seed, the same bus
    int lukuja =
        FtdiLaite::kLukujaJonossa;   // IN transfers the host keeps queued; 1: one, resubmitted
    long tahtiKerroin = 64;          // bytes a second = the baud value x this
    int lukupuskuri = 256;           // samples the adapter holds for the host; no limit: INT_MAX
    uint32_t aikakatkaisuMs = 1000;  // a stalled transfer fails after this
    std::string sarjanumero = "SIRU0001";
    std::string kuvaus = "FT232R USB UART";
  };

  SimuloituFtdi(SiruYdin& siru, SiirrettäväKello& kello);
  SimuloituFtdi(SiruYdin& siru, SiirrettäväKello& kello, Asetukset asetukset);
  SimuloituFtdi(const SimuloituFtdi&) = delete;
  SimuloituFtdi& operator=(const SimuloituFtdi&) = delete;

  int Luettele(std::vector<FtdiTieto>& laitteet) override;
  int Avaa(const std::string& sarjanumero) override;
  void Sulje() override;
  int AsetaBittitila(uint8_t suunnat, uint8_t tila) override;
  int AsetaNopeus(int nopeus) override;
  int AsetaLatenssi(uint8_t ms) override;
  int TyhjennäLuku() override;
  int Vaihda(const uint8_t* ulos, int määrä, uint8_t* sisään, int luettavia) override;
  int Aloita(const uint8_t* ulos, int määrä) override;
  int Valmis(uint8_t* sisään, int määrä) override;
  long LukuKatkoja() const override { return katkoja_; }
  int UsbVirhe() const override { return usbVirhe_; }
  std::string Teksti() const override { return teksti_; }

  // What the tests look at.
  bool Auki() const { return auki_; }
  bool AjuriIrrotettu() const { return ajuriIrti_; }
  uint8_t Tila() const { return tila_; }
  uint8_t Suunnat() const { return suunnat_; }
  int Latenssi() const { return latenssi_; }
  long Tahti() const { return tahti_; }  // bytes a second
  long Siirtoja() const { return siirtoja_; }
  long Tavuja() const { return tavuja_; }  // bytes driven onto the pins
  size_t Puskurissa() const { return puskuri_.size(); }
  // Times the adapter stopped clocking for a full read buffer.
  long Pysähdyksiä() const { return pysähdyksiä_; }
  // For each Begin of a programming cycle or an erase the chip took on this
  // adapter, the microseconds until the next clock edge or reset reached
  // it (the last one's only once a clock has come).
  const std::vector<double>& AloitustenOdotukset() const { return odotukset_; }
  // How long TXD was held low, in microseconds, for each reset pulse the
  // streaming exchanges drove (with the output latch, whatever the pin
  // directions).
  const std::vector<double>& Nollaukset() const { return nollaukset_; }
  // The bus, for an adapter made elsewhere (a sim-ftdi port): only while closed.
  void AsetaVäylä(const Asetukset& asetukset);

  // Faults. Every later Avaa fails with these codes (0, 0 ends it).
  void AsetaAvausVirhe(int koodi, int usb);
  // After `n` more bytes the adapter is pulled out: the byte is not driven,
  // the transfer fails with LIBUSB_ERROR_NO_DEVICE, the chip's lines drop,
  // and the device is gone from the bus. A negative `n` plugs it back in.
  void IrrotaTavujenJälkeen(long n);
  // Transfers hang until the timeout, as on an adapter that stopped
  // answering.
  void AsetaJumissa(bool jumissa) { jumissa_ = jumissa; }
  // From now on the adapter runs at `kerroin` bytes a second per baud unit,
  // at once: a rate that changes after it was measured.
  void AsetaTahtiKerroin(long kerroin);

 private:
  int Virhe(int koodi, int usb, std::string teksti);
  void Synkronoi();
  void Kuluta(double mikrot);
  uint8_t Pinnit() const;
  void PäivitäLinjat();
  // The lines drop as the adapter closes or goes dead.
  void LinjatAlas();
  void Irrota();
  // 0 when the adapter can drive bytes, else the failure of a transfer.
  int Este();
  // Samples the pins, then drives `tavu` for one byte time; false, with the
  // adapter pulled out, when it is pulled before this byte.
  bool AjaTavu(uint8_t tavu, double tavuaika, uint8_t& näyte);
  // The adapter's time in microseconds: the clock and the part of a
  // millisecond spent.
  double Nyt() const { return kelloMs_ * 1000.0 + mikrot_; }
  // Drops the exchanges in flight.
  void PeruMatkalla();
  // A transfer's random delay in microseconds.
  double Viive();
  // Sends the packets whose time has come by `asti` while an IN transfer is
  // at the adapter: 62 samples as soon as they are there, fewer once the
  // latency timer has run out with neither a sample come nor a packet gone. With `vanhimpaan`, only
  // until the oldest exchange's last sample has gone. `ajaa`: bytes are still being driven, so
  // samples are still to come. (An idle adapter's packets of status bytes alone, which would end IN
  // transfers too, are not modelled.)
  void Toimita(double asti, bool vanhimpaan, bool ajaa);
  // The IN transfer at the adapter ended at `aika`: the host queues another.
  void LukuPäättyi(double aika, bool ajaa);
  // Watches the pins and the chip, after a byte left the latch as `ennen`,
  // for a Begin and the first clock after it, and for the reset pulse.
  void Seuraa(uint8_t ennen);

  SiruYdin& siru_;
  SiirrettäväKello& kello_;
  Asetukset asetukset_;

  bool auki_ = false;
  bool ajuriIrti_ = false;
  bool irrotettu_ = false;
  long irrotukseen_ = -1;  // bytes left before the adapter is pulled; -1 never
  bool jumissa_ = false;
  int avausKoodi_ = 0;
  int avausUsb_ = 0;

  uint8_t tila_ = ftdi_tila::kSarja;
  uint8_t suunnat_ = 0;
  uint8_t salpa_ = 0x00;  // the output latch
  long tahti_ = 0;
  int nopeus_ = 0;  // the baud value set
  int latenssi_ = 16;
  std::deque<uint8_t> puskuri_;  // samples not read yet

  // The lines as the chip last saw them: asserted or not, TXD at space.
  bool rts_ = false;
  bool dtr_ = false;
  bool tauko_ = false;

  // Time: the clock's millisecond and the microseconds spent within it.
  uint32_t kelloMs_ = 0;
  double mikrot_ = 0;

  // Exchanges in flight: when their last byte was driven and their last
  // sample sent, their samples, and their failure.
  struct Matkalla {
    double loppu = 0;   // its last byte driven
    double lähti = -1;  // its last sample sent to the host; -1: not yet
    long näytteitä = 0;
    uint64_t viimeinen = 0;  // the stream's count of samples taken after its last one
    int virhe = 0;
    int usb = 0;
    std::string teksti;
  };
  std::deque<Matkalla> matkalla_;
  std::deque<uint8_t> saapuvat_;  // their samples, in order
  double isäntä_ = 0;             // the host's time while exchanges are in flight
  // When each of the stream's samples still in the adapter was taken,
  // oldest first: the adapter's buffer, which it sends in packets of up to
  // 62 as IN transfers come for them.
  std::deque<double> näyteajat_;
  double lähtiViimeksi_ = 0;    // when the last packet went
  uint64_t otettu_ = 0;         // samples the stream has taken
  uint64_t toimitettu_ = 0;     // and sent to the host
  std::deque<double> lukijat_;  // queued IN transfers: when each is (was) at the adapter
  int lukijanPaketit_ = 0;      // packets the one at the adapter has taken
  long katkoja_ = 0;
  long pysähdyksiä_ = 0;
  uint64_t satunnainen_ = 1;
  // The chip's cycles begun as last seen, and when the last one began (-1: its
  // clock has come).
  long jaksoja_ = 0;
  double aloitus_ = -1;
  std::vector<double> odotukset_;
  double nollaus_ = -1;  // when TXD fell, while it is low
  std::vector<double> nollaukset_;

  long siirtoja_ = 0;
  long tavuja_ = 0;
  int usbVirhe_ = 0;
  std::string teksti_;
};

}  // namespace sirutin
