#pragma once
// A picture line of a field note ("[[resim:file::caption]]" on a line of its
// own): the file from "<documents>/rudo_files", scaled to the width, with its
// caption; a tap opens a page to pan and zoom it.
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QRegularExpression;

namespace rudo {

// "^\[\[resim:(.+?)(?:::(.*))?\]\]$", matched against the trimmed line.
const QRegularExpression& noteImageLinePattern();

// The file's canonical path when it exists inside the rudo_files folder
// (symbolic links resolved); nothing for "..", an absolute name or a link
// that leads out, as for a missing file.
std::optional<QString> resolveNoteImage(const QString& fileName);

class NoteImage : public QWidget {
    Q_OBJECT
public:
    NoteImage(QString fileName, std::optional<QString> caption, QWidget* parent = nullptr);

    const QString& fileName() const { return m_fileName; }
    const std::optional<QString>& caption() const { return m_caption; }
    // Whether the lookup has finished, and its file.
    bool resolved() const { return m_resolved; }
    const std::optional<QString>& file() const { return m_file; }
    // Pushes the viewer page; returns it (nullptr outside a shell).
    QWidget* openViewer();

    bool hasHeightForWidth() const override { return m_resolved && !m_image.isNull(); }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void resolve();
    int imageHeight(int width) const;
    int captionHeight(int width) const;

    QString m_fileName;
    std::optional<QString> m_caption;
    bool m_resolved = false;
    std::optional<QString> m_file;
    QImage m_image;
    QLabel* m_message = nullptr;
};

} // namespace rudo
