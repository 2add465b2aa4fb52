#pragma once
// Attaching a document to an SGK invoice and opening it, shared by the period
// screen and the receivables screen. Failures become snack bars on the context.
#include "sgk/sgk_records.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

namespace rudo {

struct SgkAttachResult {
    SgkInvoice invoice; // as saved
    QString fileName;
};

// Picks one file of the attachment types (pdf, xlsx, xls, csv, images, doc,
// docx), stores it in the attachment store and saves a copy of the invoice
// naming it; the former attachment is dropped when nothing else names it.
// Nothing when cancelled or refused ("Bu dosya türü eklenemez.", the store's
// size messages, "Kaydedilemedi: …"), the refusal shown as a snack bar.
QCoro::Task<std::optional<SgkAttachResult>> attachSgkDocument(QWidget* context, SgkInvoice invoice);

// Writes the attachment into RUDO's private temporary folder and hands it to
// the desktop; "Belge veritabanında bulunamadı." when it is gone.
void openSgkDocument(QWidget* context, const SgkInvoice& invoice);

} // namespace rudo
