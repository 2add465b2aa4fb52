#pragma once
// Finding a drug by its package: "Barkod Okut" takes a code typed by a USB
// reader (it types like a keyboard and ends with Enter) or read by the camera
// page, and opens the drug card of the drug found. The camera page yields the
// first code it reads; desktops without a camera read an image file instead.
#include <QCoro/QCoroTask>
#include <QFutureWatcher>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QImage;
class QLabel;
class QLineEdit;

namespace rudo {

class CameraFeed;

class BarcodeScanScreen : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeScanScreen(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // The error line's text; empty when none is shown.
    QString errorText() const;
    // Trims the text and looks it up: the card of the drug found, else the
    // error line with the field emptied and focused. Empty text does nothing.
    void lookUp(const QString& text);

private:
    QCoro::Task<> scanWithCamera();

    QLineEdit* m_field;
    QLabel* m_error;
};

class CameraScanPage : public QWidget {
    Q_OBJECT
public:
    explicit CameraScanPage(QWidget* parent = nullptr);
    ~CameraScanPage() override;

    // A detection: the first non-empty text closes the page with it, once.
    void handleDetection(const QStringList& texts);
    // Decodes an image file through the camera's decoder; the first code read
    // closes the page as a detection does.
    void readImageFile(const QString& path);
    // The error or notice line; empty when none is shown.
    QString errorText() const;
    bool returned() const { return m_returned; }

private:
    void showError(const QString& text);
    void onFrame(std::function<QImage()> image);
    QCoro::Task<> pickImage();

    bool m_returned = false;
    QLabel* m_error;
    std::unique_ptr<CameraFeed> m_camera;
    QFutureWatcher<QStringList>* m_decoding;
};

} // namespace rudo
