#pragma once
// The user's annotation of a content item as an amber card, and the editor
// panel that writes or removes it.
#include "personal/annotation.h"
#include "widgets/tappable_frame.h"

#include <QCoro/QCoroTask>
#include <QFrame>

#include <functional>
#include <optional>

class QLabel;

namespace rudo {

// A card tinted amber: the stripe, the note icon and "Şerhim", the long date
// of the last save at the right, then the text. A click (or Enter/Space when
// focused) calls the edit callback. Object name "serh-karti".
class AnnotationCard : public TappableFrame {
    Q_OBJECT
public:
    AnnotationCard(Annotation annotation, std::function<void()> onEdit, QWidget* parent = nullptr);

    const Annotation& annotation() const { return m_annotation; }
    QLabel* dateLabel() const { return m_date; }
    QLabel* textLabel() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void restyle();

    Annotation m_annotation;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_date;
    QLabel* m_text;
};

// How the editor closed. A dismissal is never a deletion.
struct AnnotationEditResult {
    enum class Kind { saved, removed, cancelled };
    Kind kind = Kind::cancelled;
    std::optional<Annotation> annotation; // the stored annotation, with saved only

    static AnnotationEditResult saved(Annotation a) { return {Kind::saved, std::move(a)}; }
    static AnnotationEditResult removed() { return {Kind::removed, std::nullopt}; }
    static AnnotationEditResult cancelled() { return {Kind::cancelled, std::nullopt}; }
};

// Opens the editor as a modal panel across the foot of the context's window and
// completes when it closes: saved with the stored annotation ("Kaydet" with a
// text), removed ("Sil", or "Kaydet" with only blanks), cancelled ("Vazgeç",
// Escape, closing the panel). A failed write shows "Şerh kaydedilemedi: …" or
// "Şerh silinemedi: …" on the panel, which stays open.
QCoro::Task<AnnotationEditResult> showAnnotationEditor(QWidget* context, QString contentId, QString contentTitle,
                                                       std::optional<Annotation> existing);

} // namespace rudo
