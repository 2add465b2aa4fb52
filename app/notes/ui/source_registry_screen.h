#pragma once
// The source registry ("Kaynak Kayıt Defteri"): the sources the contents cite,
// how many items cite each, how current each is and the review states of those
// items; below them the sources of the loaded reimbursed-drug list. Read-only,
// computed when built.
#include <QString>
#include <QWidget>

namespace rudo {

class SourceRegistryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SourceRegistryScreen(QWidget* parent = nullptr);

    // The shown label of a review state: "resmi", "derleme", "doğrulanmadı",
    // "durum yok" for any other.
    static QString statusLabel(const QString& state);
};

} // namespace rudo
