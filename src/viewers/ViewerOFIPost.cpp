/*
 * Hands a command's task to the replaceable poster when one is set and otherwise to the shared
 * AppBackGround; a null task is dropped before either of them sees it.
 */
#include "viewers/ViewerOFIPost.h"

#include "framework/Hook.h"
#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {
Hook<ViewerOFIPost::Poster>& OFIPoster() {
    static Hook<ViewerOFIPost::Poster> poster;
    return poster;
}
}  // namespace

namespace ViewerOFIPost {

void ToBackGround(const TaskPtr& task) {
    if (!task) return;
    if (const Poster& poster = OFIPoster().Get()) {
        poster(task);
        return;
    }
    AppBackGround()->AddTask(task);
}

Poster SetPoster(Poster poster) {
    return OFIPoster().Set(std::move(poster));
}

}  // namespace ViewerOFIPost
