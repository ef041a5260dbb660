#include "syncdecision.h"
#include "testsupport.h"

Q_DECLARE_METATYPE(std::optional<SyncBase>)
Q_DECLARE_METATYPE(std::optional<SyncItem>)
Q_DECLARE_METATYPE(std::optional<RemoteEvent>)
Q_DECLARE_METATYPE(SyncAction)

namespace {

const SyncItem A{QStringLiteral("20010305.pdt"), {QStringLiteral("09:30"), QStringLiteral("Dentist")}};
const SyncItem A2{QStringLiteral("20010305.pdt"), {QStringLiteral("10:00"), QStringLiteral("Dentist")}};
const SyncItem A3{QStringLiteral("Mondays.pdt"), {QStringLiteral("09:30"), QStringLiteral("Dentist")}};

std::optional<SyncBase> base(const SyncItem &item, bool onServer = true)
{
    return SyncBase{item, onServer ? QByteArray("\"1\"") : QByteArray(), onServer};
}
std::optional<RemoteEvent> remote(const SyncItem &item, const QByteArray &etag)
{
    return RemoteEvent{etag, item, {}};
}
std::optional<RemoteEvent> unheld(const QByteArray &etag)
{
    return RemoteEvent{etag, std::nullopt, QStringLiteral("repeats every other week")};
}
const std::optional<SyncBase> noBase;
const std::optional<SyncItem> noLocal;
const std::optional<RemoteEvent> noRemote;

} // namespace

class tst_SyncDecision : public QObject
{
    Q_OBJECT

private slots:
    void decide_data();
    void decide();
};

void tst_SyncDecision::decide_data()
{
    QTest::addColumn<std::optional<SyncBase>>("last");
    QTest::addColumn<std::optional<SyncItem>>("local");
    QTest::addColumn<std::optional<RemoteEvent>>("server");
    QTest::addColumn<SyncAction>("expected");

    using enum SyncAction;
    const std::optional<SyncItem> a = A, a2 = A2, a3 = A3;

    // New on one side.
    QTest::newRow("new here") << noBase << a << noRemote << UploadCreate;
    QTest::newRow("new on server") << noBase << noLocal << remote(A, "\"7\"") << DownloadCreate;
    QTest::newRow("new on server, not holdable") << noBase << noLocal << unheld("\"7\"") << LeaveUntouched;
    QTest::newRow("new on both, same item") << noBase << a << remote(A, "\"7\"") << Record;
    QTest::newRow("new on both, different") << noBase << a << remote(A2, "\"7\"") << KeepBoth;
    QTest::newRow("new here, server's not holdable") << noBase << a << unheld("\"7\"") << KeepBoth;

    // Known to both.
    QTest::newRow("unchanged") << base(A) << a << remote(A, "\"1\"") << Nothing;
    QTest::newRow("new ETag, same item") << base(A) << a << remote(A, "\"2\"") << Record;
    QTest::newRow("changed here") << base(A) << a2 << remote(A, "\"1\"") << UploadUpdate;
    QTest::newRow("changed here, server re-tagged") << base(A) << a2 << remote(A, "\"2\"") << UploadUpdate;
    QTest::newRow("moved to another file here") << base(A) << a3 << remote(A, "\"1\"") << UploadUpdate;
    QTest::newRow("changed on server") << base(A) << a << remote(A2, "\"2\"") << DownloadUpdate;
    QTest::newRow("changed alike on both") << base(A) << a2 << remote(A2, "\"2\"") << Record;
    QTest::newRow("changed on both") << base(A) << a2 << remote(A3, "\"2\"") << KeepBoth;

    // Deletes.
    QTest::newRow("deleted here") << base(A) << noLocal << remote(A, "\"1\"") << DeleteRemote;
    QTest::newRow("deleted here, server re-tagged") << base(A) << noLocal << remote(A, "\"2\"") << DeleteRemote;
    QTest::newRow("deleted on server") << base(A) << a << noRemote << DeleteLocal;
    QTest::newRow("deleted on both") << base(A) << noLocal << noRemote << Forget;
    QTest::newRow("deleted here, changed on server") << base(A) << noLocal << remote(A2, "\"2\"") << DownloadCreate;
    QTest::newRow("changed here, deleted on server") << base(A) << a2 << noRemote << UploadCreate;

    // Changed on the server into what the item format cannot hold.
    QTest::newRow("not holdable now") << base(A) << a << unheld("\"2\"") << LeaveUntouched;
    QTest::newRow("not holdable now, deleted here") << base(A) << noLocal << unheld("\"2\"") << LeaveUntouched;
    QTest::newRow("not holdable now, changed here") << base(A) << a2 << unheld("\"2\"") << KeepBoth;

    // Made here, upload not yet answered (a run that stopped half-way).
    QTest::newRow("unsent") << base(A, false) << a << noRemote << UploadCreate;
    QTest::newRow("unsent, deleted here") << base(A, false) << noLocal << noRemote << Forget;
    QTest::newRow("sent, answer lost") << base(A, false) << a << remote(A, "\"5\"") << Record;
    QTest::newRow("sent, answer lost, deleted here") << base(A, false) << noLocal << remote(A, "\"5\"") << DeleteRemote;
    QTest::newRow("sent, answer lost, changed on server") << base(A, false) << a << remote(A2, "\"5\"") << DownloadUpdate;
}

void tst_SyncDecision::decide()
{
    QFETCH(std::optional<SyncBase>, last);
    QFETCH(std::optional<SyncItem>, local);
    QFETCH(std::optional<RemoteEvent>, server);
    QFETCH(SyncAction, expected);

    QCOMPARE(decideSync(last, local, server), expected);
}

VANTLE_TEST_MAIN(tst_SyncDecision)
#include "tst_syncdecision.moc"
