#include <QCoreApplication>
#include <gtest/gtest.h>

// The engine is QtCore only: one QCoreApplication for the whole run, whose
// event loop the tests turn to receive results.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
