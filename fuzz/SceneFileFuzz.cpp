// Scene files: reading refuses a file that is not JSON with SceneError, and putting any JSON scene on an
// empty desktop either succeeds or names the entry at fault with SceneError.
#include "desk/Scene.h"
#include "fuzz/FuzzSupport.h"

using namespace corvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Scratch scratch;
    desk::Json scene;
    try {
        scene = desk::readSceneFile(scratch.put("scene.json", fuzz::text(data, size)).string());
    } catch (const desk::SceneError&) {
        return 0;
    }
    auto desktop = platform::sim::Desktop::virtualTime();
    try {
        desk::loadScene(*desktop, scene);
    } catch (const desk::SceneError&) {
    }
    platform::install({});
    return 0;
}
