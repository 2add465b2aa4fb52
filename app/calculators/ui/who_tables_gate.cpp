/*
 * Shows one of three stacked pages: a busy bar, a failure text with a retry button, or the form
 * built by the caller's callback. start() goes straight to the form when the registry already
 * answers for every table name, and otherwise runs load(), which ends on the form or on the
 * failure page. The retry button leads back into start(), and m_loaded marks the point after which
 * the form is never built again.
 */
#include "calculators/ui/who_tables_gate.h"

#include "calculators/ui/calc_screen_parts.h"
#include "calculators/who_lms.h"
#include "core/app_errors.h"
#include "widgets/dialogs.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rudo {

WhoTablesGate::WhoTablesGate(std::function<void(QWidget*)> buildForm, QWidget* parent)
    : QStackedWidget(parent), m_buildForm(std::move(buildForm))
{
    setObjectName(QStringLiteral("who-tables-gate"));
    m_loading = new QWidget(this);
    auto* loading = new QVBoxLayout(m_loading);
    auto* spinner = new QProgressBar(m_loading);
    spinner->setObjectName(QStringLiteral("who-loading"));
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode, since no progress
    // value is reported here.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    loading->addStretch(1);
    loading->addWidget(spinner, 0, Qt::AlignCenter);
    loading->addStretch(1);
    addWidget(m_loading);

    m_failed = new QWidget(this);
    auto* failed = new QVBoxLayout(m_failed);
    failed->setContentsMargins(24, 24, 24, 24);
    failed->setSpacing(16);
    m_failure = calcText(QString(), 14, QFont::Normal, QStringLiteral("error"), m_failed);
    m_failure->setObjectName(QStringLiteral("who-load-error"));
    m_failure->setAlignment(Qt::AlignCenter);
    m_retry = makeFilledButton(QStringLiteral("Yeniden dene"), m_failed);
    failed->addStretch(1);
    failed->addWidget(m_failure);
    failed->addWidget(m_retry, 0, Qt::AlignCenter);
    failed->addStretch(1);
    addWidget(m_failed);
    connect(m_retry, &QPushButton::clicked, this, [this] { start(); });
    setCurrentWidget(m_loading);
}

bool WhoTablesGate::tablesComplete()
{
    for (const QString& name : WhoLms::names()) {
        try {
            WhoLms::of(name);
        } catch (const StateError&) {
            return false;
        }
    }
    return true;
}

// The label keeps its old text during a retry, so the visible page decides whether there is a
// failure to report.
QString WhoTablesGate::failure() const { return currentWidget() == m_failed ? m_failure->text() : QString(); }

void WhoTablesGate::start()
{
    if (m_loaded)
        return;
    if (tablesComplete()) {
        showForm();
        return;
    }
    setCurrentWidget(m_loading);
    // The returned task is dropped: a QCoro task starts at once and runs on without an owner.
    load();
}

QCoro::Task<void> WhoTablesGate::load()
{
    QPointer<WhoTablesGate> self(this);
    QString failure;
    try {
        co_await WhoLms::load();
    } catch (const AppError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // The gate may be destroyed during the wait, so self is tested before m_loaded is read. An
    // overlapping load may also have built the form already.
    if (!self || m_loaded)
        co_return;
    if (failure.isEmpty() && tablesComplete()) {
        showForm();
        co_return;
    }
    m_failure->setText(QStringLiteral("DSÖ büyüme tabloları yüklenemedi: ") + failure);
    setCurrentWidget(m_failed);
}

void WhoTablesGate::showForm()
{
    // Set before the callback runs, so a start() called from within it returns at once.
    m_loaded = true;
    m_form = new QWidget(this);
    auto* layout = new QVBoxLayout(m_form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    addWidget(m_form);
    m_buildForm(m_form);
    setCurrentWidget(m_form);
}

} // namespace rudo
