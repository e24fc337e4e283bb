/*
 * Looks up the player's factory in the on-demand library once and owns what it makes.
 */
#include "slideshow/SlideMusic.h"

#include "platform/OnDemandLibrary.h"

std::unique_ptr<SlideMusic> SlideMusic::Make() {
    using New = SlideMusic* (*)();
    static const New make = OnDemandLibrary::Function<New>("slidemusic", "TavraSlideMusicNew");
    return std::unique_ptr<SlideMusic>(make ? make() : nullptr);
}
