#pragma once
// The small choice pieces of the combined record lists (appointments, special
// days): the history card and the modal choice dialog that stands in for a bottom sheet ("Ne eklemek istiyorsunuz?",
// "Hatırlatmayı Ertele").
#include "widgets/tappable_frame.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QString>

#include <optional>
#include <vector>

class QLabel;

namespace rudo {

// A tappable card: a leading glyph, a text and an expand glyph at the end
// ("Geçmiş Randevular (3)").
class ExpandCard : public TappableFrame {
    Q_OBJECT
public:
    ExpandCard(const QString& glyph, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const;
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }

signals:
    void clicked();

private:
    QLabel* m_text;
    QLabel* m_chevron;
    bool m_expanded = false;
};

// One entry of a choice dialog.
struct ChoiceEntry {
    QString key;   // the entry's object name, and what the dialog yields
    QString glyph; // a Material glyph
    QString title;
    QString subtitle; // may be empty
};

// A modal dialog titled `title` with one tappable row per entry; yields the
// chosen entry's key, nothing when it is closed otherwise.
QCoro::Task<std::optional<QString>> chooseEntry(QWidget* context, QString title, std::vector<ChoiceEntry> entries);

} // namespace rudo
