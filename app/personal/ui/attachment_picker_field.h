#pragma once
// The attachment control of the record forms: one PDF or photo per record.
// Without an attachment, an outlined button with a camera (photos only) or an
// upload symbol and the label ("Ekleniyor…" and disabled while a pick runs).
// With one, a rounded panel: a 48 × 48 thumbnail, the name in bold (elided),
// "Önizle" and "Kaldır".
//
// Picking stores the file straight into AttachmentStore and sets (fileId,
// name), clearing an old path; "Kaldır" clears all three keys. The field never
// deletes a stored attachment itself: the record's repository releases the one
// a saved record no longer names (putReleasingAttachment).
//
// The preview: a photo opens ImagePreviewScreen, decoded in memory; a PDF (or
// a photo Qt cannot decode, HEIC) is written by AttachmentStore::materialize to
// RUDO's private temporary folder and handed to the desktop (pdf and image
// types only, never anything else). An older record's path is used only when
// it is a regular file inside "<documents>/rudo_files"; otherwise the panel
// shows the name with the document symbol and "Önizle" says "Ek dosyası
// bulunamadı.".
#include "personal/attachment_store.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace rudo {

class ElidedLabel;

class AttachmentPickerField : public QWidget {
    Q_OBJECT
public:
    AttachmentPickerField(const QString& label, RecordAttachment value, bool imagesOnly, QWidget* parent = nullptr);

    const RecordAttachment& value() const { return m_value; }
    void setValue(RecordAttachment value);
    bool isBusy() const { return m_busy; }

    // The pick button's tap: the file dialog, then the store.
    QCoro::Task<> pick();
    // "Önizle" and the thumbnail's tap.
    QCoro::Task<> preview();
    // "Kaldır".
    void remove();

    QPushButton* pickButton() const { return m_pick; }
    QLabel* thumbnail() const { return m_thumb; }
    ElidedLabel* nameLabel() const { return m_name; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* removeButton() const { return m_remove; }
    // The glyph the thumbnail shows; empty while it shows the picture itself.
    QString thumbnailGlyph() const { return m_thumbGlyph; }

    // The canonical path of a legacy attachment file: a regular file inside
    // "<documents>/rudo_files"; nothing otherwise.
    static std::optional<QString> legacyFile(const QString& path);

signals:
    // After a pick (fileId and name set, no path) and after "Kaldır" (all empty).
    void changed(const RecordAttachment& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void setBusy(bool busy);
    void notify(const QString& text);
    QCoro::Task<> showImage(QImage image, QString title);
    void openWithDesktop(const QString& path);

    QString m_label;
    RecordAttachment m_value;
    bool m_imagesOnly;
    bool m_busy = false;
    QString m_thumbGlyph;
    QStackedWidget* m_stack;
    QPushButton* m_pick;
    QWidget* m_panel;
    QLabel* m_thumb;
    ElidedLabel* m_name;
    QPushButton* m_preview;
    QPushButton* m_remove;
};

} // namespace rudo
