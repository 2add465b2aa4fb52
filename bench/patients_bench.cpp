// The patient section with 5,000 patients (three medication lines, notes of
// about 200 characters) and 50,000 visits with measurements:
// - the first all() and visitsOf() after an unlock (decrypt, JSON, fromMap)
//   against a baseline parsing the same maps' plain JSON texts, and (for
//   reference only) a lean decryption of the stored texts with one cipher
//   context before the same parsing;
// - one search keystroke (two words, no follow type) over the filled caches
//   against a contains scan of pre-folded texts.
#include "bench_support.h"
#include "core/turkish_text.h"
#include "core/vault_crypto.h"
#include "patient_corpus.h"
#include "patients/patient_boxes.h"
#include "patients/patient_repository.h"
#include "patients/patient_session.h"
#include "storage/box.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <stdexcept>

using namespace rudo;

namespace {

const int kPatients = bench::scaled(5000);
const int kVisits = bench::scaled(50000);

struct Corpus {
    QTemporaryDir dir;
    std::vector<std::string> patientJson;
    std::vector<std::string> visitJson;
    // The stored "d" texts, for the lean decryption baseline.
    std::vector<std::string> patientStored;
    std::vector<std::string> visitStored;
    std::vector<QString> folded;
    QString firstId;
};

Corpus& corpus()
{
    // Owned by a static, so that its folder goes at exit.
    static const std::unique_ptr<Corpus> c = [] {
        auto c = std::make_unique<Corpus>();
        BoxStore::init(c->dir.path());
        const QByteArray keyBytes(32, 'k');
        PatientSession::setKey(VaultKey::fromBytes(reinterpret_cast<const unsigned char*>(keyBytes.constData()), 32));
        const VaultKey& key = *PatientSession::key();
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<std::pair<BoxKey, Record>> patients;
        for (int i = 0; i < kPatients; ++i) {
            const Patient p = bench::benchPatient(i, now);
            const std::string json = p.toMap().dump();
            c->patientJson.push_back(json);
            c->folded.push_back(
                foldSearch(QStringList{p.code, p.firstName, p.lastName, p.phone, p.followTypeText(),
                                       p.medications[0].name, p.medications[1].name, p.medications[2].name}
                               .join(QLatin1Char(' '))));
            Record r = Record::object();
            r["id"] = p.id.toStdString();
            r["nf"] = nullptr;
            r["d"] = vaultEncrypt(key, QString::fromStdString(json)).toStdString();
            c->patientStored.push_back(r["d"].get<std::string>());
            patients.emplace_back(p.id, r);
        }
        c->firstId = QStringLiteral("p-0");
        std::vector<std::pair<BoxKey, Record>> visits;
        for (int i = 0; i < kVisits; ++i) {
            PatientVisit v;
            v.id = QStringLiteral("v-%1").arg(i);
            v.patientId = QStringLiteral("p-%1").arg(i % kPatients);
            v.date = now.addDays(-(i / kPatients));
            v.createdAt = v.date;
            v.type = QStringLiteral("Hipertansiyon");
            v.measurements = {{QStringLiteral("sys"), 130}, {QStringLiteral("dia"), 85}, {QStringLiteral("pulse"), 72}};
            v.patientNote = QStringLiteral("Tuzu azaltın, yürüyüş yapın.");
            const std::string json = v.toMap().dump();
            c->visitJson.push_back(json);
            Record r = Record::object();
            r["id"] = v.id.toStdString();
            r["pid"] = v.patientId.toStdString();
            r["d"] = vaultEncrypt(key, QString::fromStdString(json)).toStdString();
            c->visitStored.push_back(r["d"].get<std::string>());
            visits.emplace_back(v.id, r);
        }
        BoxStore::openBox(kPatientsBox)->putAll(patients);
        BoxStore::openBox(kPatientVisitsBox)->putAll(visits);
        return c;
    }();
    return *c;
}

void BM_PatientsFirstReadAfterUnlock(benchmark::State& state)
{
    Corpus& c = corpus();
    const PatientRepository repo;
    for (auto _ : state) {
        PatientRepository::clearCache();
        benchmark::DoNotOptimize(repo.all().size());
        benchmark::DoNotOptimize(repo.visitsOf(c.firstId).size());
    }
}
BENCHMARK(BM_PatientsFirstReadAfterUnlock)->Unit(benchmark::kMillisecond);

void BM_PatientsPlainJsonBaseline(benchmark::State& state)
{
    Corpus& c = corpus();
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& json : c.patientJson)
            n += Patient::fromMap(Record::parse(json), std::nullopt).medications.size();
        for (const std::string& json : c.visitJson)
            n += PatientVisit::fromMap(Record::parse(json)).measurements.size();
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_PatientsPlainJsonBaseline)->Unit(benchmark::kMillisecond);

// What any reader of the stored form must do at the least: Base64 (Qt's
// decoder), AES-256-GCM with one context keyed once, JSON from the bytes and
// fromMap; no box read, sorting or search texts. For reference: the target is
// set against the plain JSON baseline above.
void BM_PatientsLeanDecryptBaseline(benchmark::State& state)
{
    Corpus& c = corpus();
    const unsigned char* key = PatientSession::key()->data();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, key, nullptr);
    const auto plain = [ctx](const std::string& stored) {
        QByteArray raw = QByteArray::fromBase64(
            QByteArray::fromRawData(stored.data() + 5, qsizetype(stored.size()) - 5));
        auto* bytes = reinterpret_cast<unsigned char*>(raw.data());
        const int n = int(raw.size()) - 28;
        QByteArray out(n, Qt::Uninitialized);
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        int written = 0;
        int tail = 0;
        if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, bytes) != 1
            || EVP_DecryptUpdate(ctx, o, &written, bytes + 12, n) != 1
            || EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, bytes + 12 + n) != 1
            || EVP_DecryptFinal_ex(ctx, o + written, &tail) != 1)
            throw std::runtime_error("decryption failed");
        return out;
    };
    for (auto _ : state) {
        size_t n = 0;
        for (const std::string& stored : c.patientStored) {
            const QByteArray json = plain(stored);
            n += Patient::fromMap(Record::parse(json.cbegin(), json.cend()), std::nullopt).medications.size();
        }
        for (const std::string& stored : c.visitStored) {
            const QByteArray json = plain(stored);
            n += PatientVisit::fromMap(Record::parse(json.cbegin(), json.cend())).measurements.size();
        }
        benchmark::DoNotOptimize(n);
    }
    EVP_CIPHER_CTX_free(ctx);
}
BENCHMARK(BM_PatientsLeanDecryptBaseline)->Unit(benchmark::kMillisecond);

void BM_PatientSearchKeystroke(benchmark::State& state)
{
    corpus();
    const PatientRepository repo;
    repo.all();
    const QString query = QStringLiteral("ayşe yılmaz1");
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.search(query, std::nullopt, false).size());
}
BENCHMARK(BM_PatientSearchKeystroke)->Unit(benchmark::kMicrosecond);

void BM_PatientSearchFoldedScanBaseline(benchmark::State& state)
{
    Corpus& c = corpus();
    const QStringList words = foldSearch(QStringLiteral("ayşe yılmaz1")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (auto _ : state) {
        size_t hits = 0;
        for (const QString& text : c.folded)
            if (text.contains(words[0]) && text.contains(words[1]))
                ++hits;
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_PatientSearchFoldedScanBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
