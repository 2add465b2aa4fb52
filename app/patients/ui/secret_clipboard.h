#pragma once
// A copied password on the system clipboard: marked for clipboard managers as a
// secret ("x-kde-passwordManagerHint"), and cleared after a while, when the
// vault locks and at exit, if the clipboard still holds that text (anything the
// user copied meanwhile is left alone).
#include <QObject>
#include <QString>
#include <QTimer>

namespace rudo {

class SecretClipboard : public QObject {
    Q_OBJECT
public:
    static SecretClipboard& instance();

    void copy(const QString& secret);
    // Empties the clipboard if it still holds the copied secret.
    void clearIfOurs();

    // The delay before the clipboard is emptied (30 s; tests shorten it).
    static void setClearDelayForTests(int ms);

private:
    SecretClipboard();
    QTimer m_timer;
    QString m_copied;
};

} // namespace rudo
