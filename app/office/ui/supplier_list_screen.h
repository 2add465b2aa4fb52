#pragma once
// "Depo/Firma Listesi": the depots and firms with their telephone, current
// account and note, with add, edit and delete. In pick mode ("Depo/Firma
// Seç", opened by the cheque and note form) rows end in a chevron and have no
// menu; a tap, or a supplier added through the dialog, pops the screen with
// that supplier (pickedSupplier).
#include "office/supplier.h"
#include "personal/ui/entity_list_scaffold.h"

#include <QVariant>

#include <functional>

namespace rudo {

// What the supplier dialog gives back: the trimmed name, and the optional
// fields trimmed (none when blank); the balance read from its money text.
struct SupplierInput {
    QString name;
    std::optional<QString> phone;
    std::optional<double> runningBalance;
    std::optional<QString> note;
};

class SupplierListScreen : public EntityListScaffold {
    Q_OBJECT
public:
    explicit SupplierListScreen(bool pickMode = false, QWidget* parent = nullptr);

    bool isPickMode() const { return m_pickMode; }
    // The dialog for a new supplier (none) or that supplier; its "Kaydet"
    // writes, and a failed write keeps the dialog open with its values.
    QCoro::Task<> openForm(std::optional<Supplier> existing);

    // The row of a supplier: the name, then phone, "Cari: <balance> TL" and
    // note joined with " · " when present.
    static RecordRow supplierRow(const Supplier& supplier, bool pickMode);

private:
    static EntityListSpec<Supplier> listSpec(SupplierListScreen* self, bool pickMode);
    QCoro::Task<> choose(Supplier supplier);

    bool m_pickMode;
};

// The supplier dialog, "Yeni Depo/Firma" or "Depo/Firma Düzenle". Its
// "Kaydet" checks the name ("Zorunlu alan") and then calls `save`, closing
// only when that returns true; "Vazgeç" closes with nothing.
QCoro::Task<std::optional<SupplierInput>> promptSupplier(QWidget* context, std::optional<Supplier> existing,
                                                         std::function<bool(const SupplierInput&)> save);

// The supplier a pick-mode list popped with; nothing when it was left otherwise.
std::optional<Supplier> pickedSupplier(const QVariant& result);

} // namespace rudo
