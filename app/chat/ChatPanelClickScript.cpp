/*
 * Looks up three widgets by fixed paths under the panel and passes them to the chat hub, which
 * rebinds its listeners to them.
 */
#include "chat/ChatPanelClickScript.h"

#include "chat/ChatSample.h"
#include "engine/Transform.h"

namespace {
// Null when the path or the component is missing; UpdateChatPanel accepts null for each widget.
template <class T>
T* At(engine::Transform* root, const char* path) {
    engine::Transform* t = root->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

void ChatPanelClickScript::OnEnable() {
    m_InputWord = At<engine::InputField>(transform(), "SettingGUI/ChatInfo/PostGUI/Inputs/InputField/InputField");
    m_TextBack = At<engine::Text>(transform(), "SettingGUI/ChatInfo/Panel/PostGUI/TextBack/Image/MsgText");
    m_CommitMsgBtn = At<engine::Button>(transform(), "SettingGUI/ChatInfo/PostGUI/Inputs/Commit/Button");
    if (chatSample) chatSample->UpdateChatPanel(m_InputWord.get(), m_TextBack.get(), m_CommitMsgBtn.get());
}
