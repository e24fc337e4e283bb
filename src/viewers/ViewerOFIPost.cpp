/*
 * Passes a task to the installed poster, or to the application's background manager when none is
 * set; a null task is dropped first. Both functions share one static poster.
 */
#include "viewers/ViewerOFIPost.h"

#include "tasks/AppBackGround.h"
#include "tasks/TaskMng.h"

namespace {
ViewerOFIPost::Poster& OFIPoster() {
    static ViewerOFIPost::Poster poster;
    return poster;
}
}  // namespace

namespace ViewerOFIPost {

void ToBackGround(const TaskPtr& task) {
    if (!task) return;
    if (const Poster& poster = OFIPoster()) {
        poster(task);
        return;
    }
    AppBackGround()->AddTask(task);
}

Poster SetPoster(Poster poster) {
    Poster previous = std::move(OFIPoster());
    OFIPoster() = std::move(poster);
    return previous;
}

}  // namespace ViewerOFIPost
