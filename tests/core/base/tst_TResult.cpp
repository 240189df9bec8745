#include "base/TResult.h"

#include <QStringList>
#include <QTest>

#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

// A result must never turn into a bool (or through it an int) by accident: "int n = Parse();"
// would compile and mean nothing.
static_assert(!std::is_convertible_v<TResult<int>, bool>);
static_assert(!std::is_convertible_v<TResult<void>, bool>);

namespace {

TResult<QString> Greeting(bool fail)
{
    if (fail)
        return TFailure(QStringLiteral("no greeting"));
    return QStringLiteral("hello");
}

TResult<std::unique_ptr<int>> MakeNumber(int n)
{
    if (n < 0)
        return TFailure(QStringLiteral("negative"));
    return std::make_unique<int>(n);
}

} // namespace

class tst_TResult : public QObject
{
    Q_OBJECT
private slots:
    // A text value and a text message share a type: each must land on its own side.
    void valueAndMessageOfTheSameType()
    {
        const TResult<QString> good = Greeting(false);
        QVERIFY(good.ok());
        QVERIFY(bool(good));
        QCOMPARE(good.value(), QStringLiteral("hello"));
        QCOMPARE(good->size(), 5);
        QVERIFY(good.error().isEmpty());

        const TResult<QString> bad = Greeting(true);
        QVERIFY(!bad.ok());
        QVERIFY(!bad);
        QCOMPARE(bad.error(), QStringLiteral("no greeting"));
        QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, (void)bad.value());
    }

    // An empty value is a success: a missing optional file is no failure.
    void emptyValueIsNoFailure()
    {
        const TResult<std::optional<QStringList>> missing = std::nullopt;
        QVERIFY(missing.ok());
        QVERIFY(!missing.value().has_value());

        const TResult<QStringList> none = QStringList();
        QVERIFY(none.ok());
        QVERIFY(none->isEmpty());

        const TResult<void> failed = TFailure(QString());
        QVERIFY(!failed.ok()); // a failure without words is still a failure
    }

    void moveOnlyValue()
    {
        TResult<std::unique_ptr<int>> made = MakeNumber(7);
        QVERIFY(made);
        std::unique_ptr<int> taken = std::move(made).value();
        QVERIFY(taken);
        QCOMPARE(*taken, 7);

        TResult<std::unique_ptr<int>> refused = MakeNumber(-1);
        QCOMPARE(refused.error(), QStringLiteral("negative"));
        QVERIFY_THROWS_EXCEPTION(std::bad_variant_access, (void)std::move(refused).value());
    }

    void voidResult()
    {
        const TResult<void> done;
        QVERIFY(done.ok());
        QVERIFY(done.error().isEmpty());

        TResult<void> result;
        result = TFailure(QStringLiteral("disk full"));
        QVERIFY(!result);
        QCOMPARE(result.error(), QStringLiteral("disk full"));
        result = {};
        QVERIFY(result.ok());
    }
};

QTEST_GUILESS_MAIN(tst_TResult)
#include "tst_TResult.moc"
