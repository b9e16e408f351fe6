// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Scripted file dialogs and message boxes: each dialog takes the next answer
// from its queue, and every box, question and beep is recorded. A dialog with
// an empty queue fails the test and answers as a cancel.

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <gtest/gtest.h>
#include <QString>

#include "ui/dialogit.h"

namespace sirutin::testi {

class TestiDialogit : public Dialogit {
 public:
  struct Ilmoitettu {
    Kuvake kuvake;
    QString otsikko;
    QString teksti;
    const QWidget* omistaja;  // for comparison only: it may be gone since
  };
  struct Kysytty {
    QString otsikko;
    QString teksti;
  };
  struct Ajettu {
    QString kansio;
    QString suodatin;
  };

  // Answers: a file name, or nothing for a cancel.
  std::deque<std::optional<QString>> avattavat;
  std::deque<std::optional<QString>> tallennettavat;
  std::deque<Vastaus> vastaukset;

  // Runs when the Save As dialog opens, before it answers.
  std::function<void()> tallennettaessa;
  // Runs when a message box is shown, with the box.
  std::function<void(const Ilmoitettu&)> ilmoitettaessa;

  std::vector<Ajettu> avausDialogit;
  std::vector<Ajettu> tallennusDialogit;
  std::vector<Ilmoitettu> ilmoitukset;
  std::vector<Kysytty> kysymykset;
  std::vector<Kysytty> kylläTaiEiKysymykset;  // the questions with Yes and No only
  int piippauksia = 0;

  std::optional<QString> AvaaTiedosto(QWidget*, const QString& kansio,
                                      const QString& suodatin) override {
    avausDialogit.push_back({kansio, suodatin});
    return Seuraava(avattavat, "Open");
  }
  std::optional<QString> TallennaNimellä(QWidget*, const QString& kansio,
                                         const QString& suodatin) override {
    tallennusDialogit.push_back({kansio, suodatin});
    if (tallennettaessa) tallennettaessa();
    return Seuraava(tallennettavat, "Save As");
  }
  void Ilmoitus(QWidget* omistaja, Kuvake kuvake, const QString& otsikko,
                const QString& teksti) override {
    ilmoitukset.push_back({kuvake, otsikko, teksti, omistaja});
    if (ilmoitettaessa) ilmoitettaessa(ilmoitukset.back());
  }
  Vastaus Kysymys(QWidget*, const QString& otsikko, const QString& teksti) override {
    kysymykset.push_back({otsikko, teksti});
    if (vastaukset.empty()) {
      ADD_FAILURE() << "unexpected question: " << teksti.toStdString();
      return Vastaus::Peruuta;
    }
    const Vastaus v = vastaukset.front();
    vastaukset.pop_front();
    return v;
  }
  Vastaus KylläTaiEi(QWidget* omistaja, const QString& otsikko, const QString& teksti) override {
    kylläTaiEiKysymykset.push_back({otsikko, teksti});
    const Vastaus v = Kysymys(omistaja, otsikko, teksti);
    kysymykset.pop_back();
    return v == Vastaus::Kyllä ? Vastaus::Kyllä : Vastaus::Ei;
  }
  void Piippaa() override { ++piippauksia; }

  // The messages with the stop icon.
  std::vector<QString> Virheet() const {
    std::vector<QString> tulos;
    for (const auto& i : ilmoitukset) {
      if (i.kuvake == Kuvake::Pysäytys) tulos.push_back(i.teksti);
    }
    return tulos;
  }

 private:
  static std::optional<QString> Seuraava(std::deque<std::optional<QString>>& jono,
                                         const char* dialogi) {
    if (jono.empty()) {
      ADD_FAILURE() << "unexpected " << dialogi << " dialog";
      return std::nullopt;
    }
    const bool annettu = jono.front().has_value();
    const QString vastaus = annettu ? *jono.front() : QString();
    jono.pop_front();
    if (!annettu) return std::nullopt;
    return vastaus;
  }
};

}  // namespace sirutin::testi
