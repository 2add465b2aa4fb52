#pragma once
// "Banka Listesi": the banks that loans and cards point to, with add, edit and
// delete. In pick mode ("Banka Seç", opened by the loan and card forms' "Yeni
// Banka Ekle") rows end in a chevron and have no menu; a tap, or a bank added
// through the dialog, pops the screen with that bank (pickedBank).
#include "finance/bank.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QVariant>

namespace rudo {

// What the bank dialog gives back: the trimmed name and the trimmed note (none when blank).
struct BankInput {
    QString name;
    std::optional<QString> note;
};

class BankListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit BankListScreen(bool pickMode = false, QWidget* parent = nullptr);

    bool isPickMode() const { return m_pickMode; }
    // The dialog for a new bank (none) or that bank, then the write.
    QCoro::Task<> openEditor(std::optional<Bank> existing);

private:
    static EntityListSpec<Bank> listSpec(BankListScreen* self, bool pickMode);
    QCoro::Task<> choose(Bank bank);

    bool m_pickMode;
};

// The bank dialog, "Yeni Banka" or "Banka Düzenle": "Banka Adı" (required,
// "Zorunlu alan"), "Not (opsiyonel)"; nothing after "Vazgeç".
QCoro::Task<std::optional<BankInput>> promptBank(QWidget* context, std::optional<Bank> existing);

// The bank a pick-mode list popped with; nothing when it was left otherwise.
std::optional<Bank> pickedBank(const QVariant& result);

} // namespace rudo
