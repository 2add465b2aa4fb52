#pragma once
// The one-line banner above a note: its source, the source's date and its
// review status, on a warning background when the note names no provenance at
// all or is unverified or a draft.
#include "reference/content_item.h"

#include <QFrame>

class QLabel;

namespace rudo {

class ProvenanceBanner : public QFrame {
    Q_OBJECT
public:
    explicit ProvenanceBanner(const ContentItem& item, QWidget* parent = nullptr);

    // The banner's text: its parts joined with "  ·  ".
    static QString textFor(const ContentItem& item);
    // Nothing named, or a status of "dogrulanmadi" or "taslak".
    static bool isWarningFor(const ContentItem& item);
    // The stored date as shown: an ISO-8601 date or date-time as dd.MM.yyyy,
    // anything else unchanged.
    static QString bannerDate(const QString& text);

    QString text() const;
    bool isWarning() const { return m_warning; }
    QLabel* textLabel() const { return m_text; }
    QLabel* iconLabel() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyLook();

    bool m_warning = false;
    QLabel* m_icon;
    QLabel* m_text;
};

} // namespace rudo
