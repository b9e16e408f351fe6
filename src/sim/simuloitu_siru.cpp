// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/simuloitu_siru.h"

#include "sim/sirun_koodit.h"

namespace sirutin {

using sirun_koodit::Kulunut;

namespace {

// The zero byte with its stop bit has left the line after 10 bit times at
// 300 bit/s.
constexpr int32_t kTavunKesto = 34;

}  // namespace

// The order of the checks picks the text when several faults hold: a missing port number comes
// before a busy port, and busy before unplugged. Failed attempts are recorded too.
bool SimuloituSiru::Avaa() {
  const uint32_t nyt = kello_.GetTickCount();
  bool onnistui = true;
  const std::string portti = "COM" + std::to_string(porttiNumero_);
  if (auki_) {
    // Already open: nothing to do.
  } else if (porttiNumero_ <= 0) {
    syy_ = "Sarjaporttia ei ole valittu.";
    onnistui = false;
  } else if (varattu_) {
    syy_ = "Portti " + portti + " on toisen ohjelman käytössä.";
    onnistui = false;
  } else if (irrotettu_) {
    syy_ = "Porttia " + portti + " ei löydy.";
    onnistui = false;
  } else {
    auki_ = true;
    // The line fault is sticky: plugging the port back in leaves it set, and only opening a closed
    // port clears it.
    linjaVika_ = false;
    syy_.clear();
  }
  Kirjanpito().Kirjaa(Laji::Avaa, onnistui, nyt);
  return onnistui;
}

void SimuloituSiru::Sulje() {
  const uint32_t nyt = kello_.GetTickCount();
  if (auki_) {
    // The lines drop as the port closes; an unplugged port's lines are dead.
    if (irrotettu_) {
      LinjatPoikki();
    } else {
      LinjatAlas(nyt);
    }
  }
  auki_ = false;
  Kirjanpito().Kirjaa(Laji::Sulje, true, nyt);
}

bool SimuloituSiru::AloitaLinjaOperaatio(uint32_t nyt) {
  Kirjanpito().LinjaOperaatio();
  // This return comes before the countdown, so operations on a closed port do not use up the ones
  // left before unplugging.
  if (!auki_) {
    Kirjanpito().Rike(nyt, PC(), "linjaoperaatio suljetussa portissa");
    return false;
  }
  // With irrotukseen_ at 2, two operations pass (2 to 1 to 0) and the third unplugs the port and
  // fails.
  if (!irrotettu_ && irrotukseen_ == 0) {
    irrotettu_ = true;
    irrotukseen_ = -1;
  }
  if (irrotettu_) {
    linjaVika_ = true;
    syy_ = "Sarjaportin linjaa ei voi käyttää: laite on irrotettu.";
    return false;
  }
  if (irrotukseen_ > 0) --irrotukseen_;
  return true;
}

void SimuloituSiru::RTSEnable(bool päällä) {
  const uint32_t nyt = kello_.GetTickCount();
  if (AloitaLinjaOperaatio(nyt)) AsetaKello(päällä, nyt);
  Kirjanpito().Kirjaa(Laji::RTS, päällä, nyt);
}

void SimuloituSiru::DTREnable(bool päällä) {
  const uint32_t nyt = kello_.GetTickCount();
  if (AloitaLinjaOperaatio(nyt)) AsetaData(päällä, nyt);
  Kirjanpito().Kirjaa(Laji::DTR, päällä, nyt);
}

bool SimuloituSiru::CTSHolding() {
  const uint32_t nyt = kello_.GetTickCount();
  // The pin is sampled only if the operation gets through; otherwise the short circuit reads low.
  const bool arvo = AloitaLinjaOperaatio(nyt) && LueDatapinni(nyt);
  Kirjanpito().Kirjaa(Laji::CTS, arvo, nyt);
  return arvo;
}

bool SimuloituSiru::Output() {
  const uint32_t nyt = kello_.GetTickCount();
  bool onnistui = false;
  if (!auki_) {
    syy_ = "Sarjaportti ei ole auki.";
  } else if (irrotettu_) {
    syy_ = "Sarjaporttiin ei voi kirjoittaa: laite on irrotettu.";
  } else {
    onnistui = true;
    // A byte handed over while another is on the line goes out after it.
    uint32_t alku = nyt;
    // A byte begun at 1000 ms holds the line until 1034, so one handed over at 1010 starts at 1034
    // and ends at 1068.
    if (lähetetty_ && Kulunut(nyt, tavunAlku_) < kTavunKesto) alku = tavunAlku_ + kTavunKesto;
    lähetetty_ = true;
    tavunAlku_ = alku;
    Nollaa(nyt, alku);
  }
  Kirjanpito().Kirjaa(Laji::Output, onnistui, nyt);
  return onnistui;
}

bool SimuloituSiru::OdotaLähetys() {
  if (!auki_ || irrotettu_) return false;
  if (!lähetetty_) return true;
  for (;;) {
    const int32_t kulunut = Kulunut(kello_.GetTickCount(), tavunAlku_);
    if (kulunut >= kTavunKesto) return true;
    // Sleeps only for the remainder, 14 ms when 20 have passed, and the loop reads the clock again
    // in case the sleep ended early.
    kello_.Torku(static_cast<uint32_t>(kTavunKesto - kulunut));
  }
}

void SimuloituSiru::VikaannuOperaatioidenJälkeen(int n) {
  if (n < 0) {
    irrotukseen_ = -1;
    irrotettu_ = false;
  } else {
    // Setting a count does not plug in a port that is already unplugged; that takes a negative n.
    irrotukseen_ = n;
  }
}

}  // namespace sirutin
