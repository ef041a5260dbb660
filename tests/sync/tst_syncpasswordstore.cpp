/*
 * Checks that SyncPasswordStore keeps passwords in the keyring and nowhere else, and reports an
 * error when it cannot. The store answers through callbacks; readPassword, writePassword and
 * removePassword wait for them and return an Answer, so the tests read as plain sequences. All
 * tests share one TestKeyring, whose bus initTestCase starts. Their order matters: the first needs
 * the bus without a keyring, the later ones start it.
 */
#include "syncpasswordstore.h"

#include "testkeyring.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// An empty error means success, so only done tells an answer from none.
struct Answer
{
    bool done = false;
    QString error;
    QString password;
};

// A store that never answers fails the comparisons of its callers.
Answer waited(Answer &answer)
{
    // qWaitFor runs the event loop, through which the answer can arrive, and returns as soon as
    // done is set; 20 seconds is only the upper limit.
    if (!QTest::qWaitFor([&answer] { return answer.done; }, 20000))
        answer.error = QStringLiteral("no answer");
    return answer;
}

Answer readPassword(SyncPasswordStore &store, const SyncAccount &account)
{
    Answer answer;
    store.read(account, [&answer](const QString &error, const QString &password) {
        answer = {true, error, password};
    });
    return waited(answer);
}

Answer writePassword(SyncPasswordStore &store, const SyncAccount &account, const QString &password)
{
    Answer answer;
    store.write(account, password, [&answer](const QString &error) { answer = {true, error, {}}; });
    return waited(answer);
}

Answer removePassword(SyncPasswordStore &store, const SyncAccount &account)
{
    Answer answer;
    store.remove(account, [&answer](const QString &error) { answer = {true, error, {}}; });
    return waited(answer);
}

// Accounts made here differ in the user alone, so alice and bob show that the store tells users of
// one server and calendar apart.
SyncAccount account(const QString &user)
{
    return {QUrl(QStringLiteral("https://dav.example.org/")), user,
            QUrl(QStringLiteral("https://dav.example.org/alice/work/")), QStringLiteral("Work")};
}

// Distinctive enough that finding its bytes in a file means the password leaked there.
const QString Password = QStringLiteral("pl41n-t3xt horse");

} // namespace

class tst_SyncPasswordStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class.
        if (!TestKeyring::isInstalled())
            QSKIP("dbus-daemon or gnome-keyring-daemon is not installed");
        QVERIFY(m_keyring.startBus());
    }

    // Before any keyring runs: nothing may end up in a file instead.
    void withoutKeyringNothingIsStored()
    {
        m_keyring.stopKeyring();
        SyncPasswordStore store;
        const Answer written = writePassword(store, account(QStringLiteral("alice")), Password);
        QVERIFY(!written.error.isEmpty());
        // The "no answer" of a timeout has no "keyring" in it, so it cannot pass for the store's
        // own error.
        QVERIFY2(written.error.contains(QLatin1String("keyring")), qPrintable(written.error));
        QCOMPARE(m_keyring.filesHolding(Password.toUtf8()), QStringList());

        const Answer read = readPassword(store, account(QStringLiteral("alice")));
        QVERIFY(!read.error.isEmpty());
        QVERIFY(read.password.isEmpty());
    }

    void writeReadRemove()
    {
        // Started in each test that needs it, so that a test also runs when picked alone on the
        // command line.
        QVERIFY2(m_keyring.startKeyring(), qPrintable(m_keyring.keyringOutput()));
        SyncPasswordStore store;
        const SyncAccount alice = account(QStringLiteral("alice"));
        const SyncAccount bob = account(QStringLiteral("bob"));

        QCOMPARE(writePassword(store, alice, Password).error, QString());
        QCOMPARE(writePassword(store, bob, QStringLiteral("bob's")).error, QString());
        Answer read = readPassword(store, alice);
        QCOMPARE(read.error, QString());
        QCOMPARE(read.password, Password);
        // The keyring keeps its file encrypted.
        QCOMPARE(m_keyring.filesHolding(Password.toUtf8()), QStringList());

        // A second write for the same account replaces the first password.
        QCOMPARE(writePassword(store, alice, QStringLiteral("changed")).error, QString());
        QCOMPARE(readPassword(store, alice).password, QStringLiteral("changed"));

        QCOMPARE(removePassword(store, alice).error, QString());
        read = readPassword(store, alice);
        QCOMPARE(read.error, QStringLiteral("No password for alice@dav.example.org in the keyring"));
        QVERIFY(read.password.isEmpty());
        QCOMPARE(readPassword(store, bob).password, QStringLiteral("bob's"));
        // Removing what is not there is no failure: sync off twice.
        QCOMPARE(removePassword(store, alice).error, QString());
    }

    // The program may drop a sync, and its store, while the keyring is still answering.
    void storeGoneBeforeTheAnswer()
    {
        QVERIFY2(m_keyring.startKeyring(), qPrintable(m_keyring.keyringOutput()));
        // Declared outside the block, so that it outlives the store and a late callback would
        // still have a valid target.
        bool called = false;
        {
            SyncPasswordStore store;
            store.write(account(QStringLiteral("carol")), Password, [&called](const QString &) { called = true; });
            // Sent without waiting for the write: both requests are open when the store goes.
            store.read(account(QStringLiteral("carol")), [&called](const QString &, const QString &) { called = true; });
        }
        // Runs the event loop so that late answers can come in; without it the check below would
        // prove nothing.
        QTest::qWait(500);
        QVERIFY(!called);
        // The keyring still answers a store of the same program.
        SyncPasswordStore store;
        QCOMPARE(writePassword(store, account(QStringLiteral("carol")), Password).error, QString());
    }

private:
    TestKeyring m_keyring;
};

QTEST_GUILESS_MAIN(tst_SyncPasswordStore)
#include "tst_syncpasswordstore.moc"
