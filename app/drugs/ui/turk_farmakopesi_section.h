#pragma once
// The "Türk Farmakopesi" card of the drug card: the pharmacopoeia monographs
// whose Turkish titles match the drug's active substances, and the way to the
// index screen. It shows nothing at all when no monograph matches.
#include "drugs/turk_farmakopesi.h"

#include <QFrame>

#include <optional>
#include <vector>

class QPushButton;

namespace rudo {

class TurkFarmakopesiSection : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxEntries = 4;

    explicit TurkFarmakopesiSection(const std::optional<QString>& etkinMadde, QWidget* parent = nullptr);

    const std::vector<TfIlacEslesmesi>& matches() const { return m_matches; }
    // "Farmakope dizininde ara"; nullptr when nothing matched.
    QPushButton* searchButton() const { return m_search; }

protected:
    bool event(QEvent* event) override;

private:
    void openIndex();
    void restyle();

    std::vector<TfIlacEslesmesi> m_matches;
    QPushButton* m_search = nullptr;
    QString m_appearance;
};

} // namespace rudo
