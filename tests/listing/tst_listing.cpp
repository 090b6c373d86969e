#include <QTest>
class TestListing : public QObject { Q_OBJECT private slots: void placeholder() {} };
QTEST_GUILESS_MAIN(TestListing)
#include "tst_listing.moc"
