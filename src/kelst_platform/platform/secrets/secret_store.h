#pragma once
// Users' passwords (the web map service's login, the upload account) kept in the
// desktop's secret store through QtKeychain, under the program's service name. A
// secret never goes into an INI file, a log or a message. Where the desktop has no
// store, reads find nothing and writes store nothing, so the caller asks each time.
// Tests swap in an in-memory store.

#include <QString>

#include <map>
#include <memory>

namespace secrets {

struct Lookup {
    enum class Status {
        Found,
        NotFound,     // the store works but holds nothing under the key
        Unavailable,  // no store on this desktop, or it refused access
    };
    Status status = Status::NotFound;
    QString secret;  // empty unless Found

    bool found() const { return status == Status::Found; }
};

// One place secrets are kept in.
class Store {
public:
    virtual ~Store() = default;
    virtual Lookup read(const QString& key) = 0;
    // True when the secret is stored.
    virtual bool write(const QString& key, const QString& secret) = 0;
    // True when nothing is stored under the key afterwards.
    virtual bool remove(const QString& key) = 0;
};

// The desktop's store through QtKeychain; its plain-text fallback stays off.
class KeychainStore : public Store {
public:
    explicit KeychainStore(QString service);
    Lookup read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

private:
    QString service_;
};

// Secrets held in this process only. With available(false) it behaves as a desktop
// without a store.
class MemoryStore : public Store {
public:
    Lookup read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;
    bool remove(const QString& key) override;

    void setAvailable(bool on) { available_ = on; }
    const std::map<QString, QString>& entries() const { return entries_; }

private:
    bool available_ = true;
    std::map<QString, QString> entries_;
};

// The store the program uses: the desktop's unless one was set.
Store& store();
// Puts another store in place (tests); nullptr goes back to the desktop's.
void setStore(std::unique_ptr<Store> replacement);
// Sets a fresh in-memory store and returns it (tests).
MemoryStore& useMemoryStore();

inline Lookup read(const QString& key) { return store().read(key); }
inline bool write(const QString& key, const QString& secret) { return store().write(key, secret); }
inline bool remove(const QString& key) { return store().remove(key); }

}  // namespace secrets
