/*
 * Keeps secrets under string keys in whichever store is current, the desktop's keychain or a map
 * in memory. The current store is one process-wide pointer: store() fills it with the keychain
 * store when it is null, and setStore and useMemoryStore replace what it holds. Each keychain
 * operation builds a job for one key, blocks in runJob until the job has answered, then turns the
 * job's error code into a Lookup or a bool.
 */
#include "platform/outside_headers.h"

#include "platform/secrets/secret_store.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace secrets {

namespace {

std::unique_ptr<Store>& current()
{
    static std::unique_ptr<Store> s;
    return s;
}

// Runs a keychain job to its end. The jobs answer through signals, so a short local
// loop waits for them; without an application object there is no store to talk to.
bool runJob(QKeychain::Job& job)
{
    if (!QCoreApplication::instance()) return false;
    // The job lives on the caller's stack, so it must not delete itself; the caller also reads its
    // error and data after the loop has ended.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input stays queued during the wait, so a click cannot start another action in the
    // middle of this one; timers and other events still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

}  // namespace

KeychainStore::KeychainStore(QString service) : service_(std::move(service)) {}

Lookup KeychainStore::read(const QString& key)
{
    Lookup result;
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(key);
    if (!runJob(job)) {
        result.status = Lookup::Status::Unavailable;
        return result;
    }
    switch (job.error()) {
    case QKeychain::NoError:
        result.status = Lookup::Status::Found;
        result.secret = job.textData();
        break;
    case QKeychain::EntryNotFound: result.status = Lookup::Status::NotFound; break;
    default: result.status = Lookup::Status::Unavailable; break;
    }
    return result;
}

bool KeychainStore::write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(service_);
    job.setKey(key);
    job.setTextData(secret);
    return runJob(job) && job.error() == QKeychain::NoError;
}

bool KeychainStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(key);
    if (!runJob(job)) return false;
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

Lookup MemoryStore::read(const QString& key)
{
    Lookup result;
    if (!available_) {
        result.status = Lookup::Status::Unavailable;
        return result;
    }
    const auto it = entries_.find(key);
    if (it == entries_.end()) return result;
    result.status = Lookup::Status::Found;
    result.secret = it->second;
    return result;
}

bool MemoryStore::write(const QString& key, const QString& secret)
{
    if (!available_) return false;
    entries_[key] = secret;
    return true;
}

bool MemoryStore::remove(const QString& key)
{
    if (!available_) return false;
    entries_.erase(key);
    return true;
}

Store& store()
{
    std::unique_ptr<Store>& s = current();
    if (!s) s = std::make_unique<KeychainStore>(QStringLiteral("kelst"));
    return *s;
}

// The previous store is destroyed here, so references taken earlier from store() or
// useMemoryStore() no longer hold.
void setStore(std::unique_ptr<Store> replacement) { current() = std::move(replacement); }

MemoryStore& useMemoryStore()
{
    auto memory = std::make_unique<MemoryStore>();
    // Taken before the move: the object keeps its address when its ownership passes to current().
    MemoryStore& ref = *memory;
    current() = std::move(memory);
    return ref;
}

}  // namespace secrets
