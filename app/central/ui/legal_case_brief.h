#pragma once
// The gist of a court case (result, relevance warning, outcome for the
// pharmacist, subject, judgement) in a rounded box, and the short sheet that
// shows it over a list.
#include "central/legal_case.h"

#include <QWidget>

#include <functional>

class QDialog;

namespace rudo {

class LegalCaseBrief : public QWidget {
    Q_OBJECT
public:
    explicit LegalCaseBrief(const LegalCase& legalCase, QWidget* parent = nullptr);
    // Nothing to show: the view is hidden and takes no room.
    bool isEmpty() const { return m_empty; }

private:
    bool m_empty = true;
};

// Shows the sheet over the context's window and returns at once: the case's
// title, its brief and "Kaydın tamamını aç", which closes the sheet and then
// runs open. Yields the sheet (it deletes itself when closed).
QDialog* showLegalCaseBriefSheet(QWidget* context, const LegalCase& legalCase, std::function<void()> open);

} // namespace rudo
