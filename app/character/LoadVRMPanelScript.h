#pragma once
// The model upload panel: uploads the model loaded into the current character as that
// character's model on the server, or resets the character to its initial model. The character
// manager asks it to re-check its upload button whenever the current character changes.
#include <optional>
#include <string>
#include <vector>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/MonoBehaviour.h"
#include "engine/Routine.h"
#include "shell/SelectDialog.h"

class GlobalNPCScript;
class NPCProperty;

class LoadVRMPanelScript : public engine::MonoBehaviour {
public:
    engine::Ref<engine::Button> uploadButton;
    engine::Ref<engine::Button> clearButton;
    engine::Ref<engine::Button> thirdpartButton;
    engine::Ref<SelectDialog> selectDialog;
    engine::Ref<GlobalNPCScript> globalNPCScript;
    bool openUploadCheck = true;

    void Start() override;
    virtual void checkUploadButtonState();
    void uploadButtonClick();
    void confirmUpload();
    void clearButtonClick();
    void confirmClear();
    void thirdpartButtonClick();

    engine::Routine UploadVRMModel();
    engine::Routine RequestModelReset(int npcId);

    // The file names of the loaded and the uploaded model differ (letter case ignored).
    static bool isModelDifferent(const std::string& tempModelPath, const std::string& modelpath);
    // The files a PMX model needs: the .pmx and the textures its materials name that lie in its
    // folder (shared toons and missing files left out), the .pmx first, each once.
    static std::vector<std::string> ModelFiles(const std::string& pmxPath);
    // Packs the model's files into "<folder>.zip" and moves it to "<folder>-<md5>.zip"; the
    // archive to upload and every archive name made, or an error text.
    struct Archive {
        std::string path;
        std::vector<std::string> made;
        std::string error;
    };
    static Archive MakeUploadArchive(const std::string& pmxPath);
};
