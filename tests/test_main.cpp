// Shared main of the test programs: moves every user and common data folder
// under a fresh temporary root before anything reads it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>

int main(int argc, char** argv)
{
    QTemporaryDir root;
    if (!root.isValid())
        return 2;
    setenv("BRINKELT_ROOT", root.path().toLocal8Bit().constData(), 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
