// The formatting tests compare texts with the locale's own: every test starts in the C locale,
// and a test that picks another locale sets it back.
#include <gtest/gtest.h>

#include <QLocale>

namespace {

class CLocaleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new CLocaleEnvironment);

} // namespace
