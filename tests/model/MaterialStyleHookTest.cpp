/*
 * Checks that a style chosen through ShellHooks reaches MaterialLoader once its setter is
 * registered, with Toon becoming MToon10.
 */
#include <gtest/gtest.h>

#include "TestApp.h"
#include "model/MaterialLoader.h"
#include "shell/ShellHooks.h"

TEST(MaterialStyleHook, TheSettingsPanelPicksTheStyleOfModelsBuiltNext) {
    TestApp app;
    MaterialLoader::RegisterStyleSetter();
    ShellHooks::SetMaterialStyle(ShellHooks::MaterialStyle::Default);
    EXPECT_EQ(MaterialLoader::UseMaterialType(), MaterialLoader::MaterialType::Default);
    ShellHooks::SetMaterialStyle(ShellHooks::MaterialStyle::Toon);
    EXPECT_EQ(MaterialLoader::UseMaterialType(), MaterialLoader::MaterialType::MToon10);
    // The hook is static, so the setter is taken out again for later tests.
    ShellHooks::SetMaterialStyleSetter(nullptr);
}
