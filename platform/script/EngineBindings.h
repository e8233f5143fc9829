// The engine's own binding callbacks, which start-up registers with the host around the game
// box's modules (core classes, script-core helpers and system before them; the rest after). Only
// the script-core helpers define anything: log(text) writes to the engine log and require(file)
// runs a script through the host. The others stand for engine modules this stand-in does not bind.
#pragma once
#include <jsapi.h>

namespace engine {
namespace script {

void registerCoreClasses(JSContext* cx, JS::HandleObject global);
void registerScriptCore(JSContext* cx, JS::HandleObject global);
void registerSystem(JSContext* cx, JS::HandleObject global);
void registerExtension(JSContext* cx, JS::HandleObject global);
void registerExtensionManual(JSContext* cx, JS::HandleObject global);
void registerPhysics(JSContext* cx, JS::HandleObject global);
void registerOpenGL(JSContext* cx, JS::HandleObject global);
void registerUi(JSContext* cx, JS::HandleObject global);
void registerUiManual(JSContext* cx, JS::HandleObject global);
void registerEditor(JSContext* cx, JS::HandleObject global);
void registerEditorManual(JSContext* cx, JS::HandleObject global);
void registerSkeleton(JSContext* cx, JS::HandleObject global);
void registerSkeletonManual(JSContext* cx, JS::HandleObject global);
void registerXmlHttpRequest(JSContext* cx, JS::HandleObject global);
void registerJavaBridge(JSContext* cx, JS::HandleObject global);

}  // namespace script
}  // namespace engine
