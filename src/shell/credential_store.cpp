/*
 * Turns QKeychain's asynchronous jobs into blocking calls. Each public function builds a job for a
 * service and key and hands it to `run_job`, which spins a local event loop until the job reports
 * or time runs out. The JobOutcome then becomes a value or an error text. A missing entry is a
 * normal answer when reading or deleting, not a failure.
 */
#include "shell/credential_store.hpp"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace kivoro::shell {

namespace {

struct JobOutcome {
    // Stays false after a time-out, when `error` still reads NoError, so callers test both.
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString message;
    QString text;
};

QString qtext(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Starts the job (which deletes itself when done) and waits for it or the time-out.
JobOutcome run_job(QKeychain::Job* job) {
    JobOutcome outcome;
    QEventLoop loop;
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    // With `loop` as its context the connection ends when this function returns, so a job
    // finishing after the time-out cannot write to locals that are gone.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* j) {
        outcome.finished = true;
        outcome.error = j->error();
        outcome.message = j->errorString();
        if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) {
            outcome.text = read->textData();
        }
        loop.quit();
    });
    QTimer::singleShot(kCredentialTimeout, &loop, &QEventLoop::quit);
    job->start();
    // A quit before `exec` has no effect, so a job that finished inside `start` must skip the loop
    // or it would wait out the whole time-out. User input is held back meanwhile, so no click is
    // handled in the middle of this call.
    if (!outcome.finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    return outcome;
}

std::string failure_text(const JobOutcome& outcome) {
    if (!outcome.finished) return "the credential store did not answer";
    return "the credential store is not available: " + outcome.message.toStdString();
}

}  // namespace

Result<std::optional<std::string>, std::string> read_credential(const std::string& service,
                                                                const std::string& name) {
    auto* job = new QKeychain::ReadPasswordJob(qtext(service));
    job->setKey(qtext(name));
    const JobOutcome outcome = run_job(job);
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound) {
        return std::optional<std::string>();
    }
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return fail(failure_text(outcome));
    return std::optional<std::string>(outcome.text.toStdString());
}

Status<std::string> write_credential(const std::string& service, const std::string& name,
                                     const std::string& text) {
    auto* job = new QKeychain::WritePasswordJob(qtext(service));
    job->setKey(qtext(name));
    job->setTextData(qtext(text));
    const JobOutcome outcome = run_job(job);
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return fail(failure_text(outcome));
    return {};
}

Status<std::string> delete_credential(const std::string& service, const std::string& name) {
    auto* job = new QKeychain::DeletePasswordJob(qtext(service));
    job->setKey(qtext(name));
    const JobOutcome outcome = run_job(job);
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound) return {};
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return fail(failure_text(outcome));
    return {};
}

}  // namespace kivoro::shell
