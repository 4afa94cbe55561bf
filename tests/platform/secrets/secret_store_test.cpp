/*
 * Checks that a secret can be written, read back and removed by key, that an unavailable store
 * keeps nothing, and that a password prompt leaves no typed text in the record of shown boxes. The
 * store tests call the free functions while holding the MemoryStore from useMemoryStore(), so its
 * entries can be inspected directly.
 */
#include "platform/secrets/secret_store.h"

#include "platform/ui/message.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace secret_store_test {

namespace {

class SecretStore : public testsupport::PlatformTest {};

TEST_F(SecretStore, TestsRunOnTheMemoryStore)
{
    // Casting the address gives null for a store of another type, so a mismatch fails the
    // expectation instead of throwing as a reference cast would.
    EXPECT_NE(dynamic_cast<secrets::MemoryStore*>(&secrets::store()), nullptr);
}

TEST_F(SecretStore, WriteReadRemove)
{
    secrets::MemoryStore& memory = secrets::useMemoryStore();
    EXPECT_EQ(secrets::read(QStringLiteral("ftp/u@h")).status, secrets::Lookup::Status::NotFound);
    ASSERT_TRUE(secrets::write(QStringLiteral("ftp/u@h"), QStringLiteral("s3cret")));
    const secrets::Lookup found = secrets::read(QStringLiteral("ftp/u@h"));
    EXPECT_TRUE(found.found());
    EXPECT_EQ(found.secret, QStringLiteral("s3cret"));
    EXPECT_EQ(memory.entries().size(), 1u);
    EXPECT_TRUE(secrets::remove(QStringLiteral("ftp/u@h")));
    EXPECT_EQ(secrets::read(QStringLiteral("ftp/u@h")).status, secrets::Lookup::Status::NotFound);
}

TEST_F(SecretStore, WithoutAStoreNothingIsKept)
{
    secrets::MemoryStore& memory = secrets::useMemoryStore();
    memory.setAvailable(false);
    EXPECT_FALSE(secrets::write(QStringLiteral("k"), QStringLiteral("v")));
    // Unavailable is distinct from NotFound, so a caller can tell a store that cannot be asked
    // from a key that was never saved.
    EXPECT_EQ(secrets::read(QStringLiteral("k")).status, secrets::Lookup::Status::Unavailable);
    EXPECT_TRUE(memory.entries().empty());
}

TEST_F(SecretStore, PasswordBoxNeverRecordsWhatWasTyped)
{
    ui::script::answerText(QStringLiteral("typed-secret"));
    EXPECT_EQ(ui::PasswordBox(QStringLiteral("パスワードを入力してください。")), QStringLiteral("typed-secret"));
    // With false the scripted box is cancelled: the "x" is dropped, an empty string comes back,
    // and the second record's answer is vbCancel.
    ui::script::answerText(QStringLiteral("x"), false);
    EXPECT_EQ(ui::PasswordBox(QStringLiteral("パスワードを入力してください。")), QString());
    ASSERT_EQ(ui::script::shown().size(), 2u);
    for (const ui::Shown& s : ui::script::shown()) {
        EXPECT_TRUE(s.answerText.isEmpty());
        EXPECT_EQ(s.prompt, QStringLiteral("パスワードを入力してください。"));
    }
    EXPECT_EQ(ui::script::shown()[1].answer, ui::vbCancel);
}

}  // namespace

}  // namespace secret_store_test
