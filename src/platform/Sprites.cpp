/*
 * Keeps a set of owned sprites, advances them by elapsed milliseconds and paints them from low to
 * high Z. Move and Draw each walk a snapshot of raw pointers with Passes_ raised, so sprite code
 * may add, remove or clear sprites in mid-pass. While Passes_ is above 0, removal just sets Dead
 * or ClearPending_; the pass carries it out once the count is back to 0.
 */
#include "Sprites.h"

#include "platform/ImageList.h"

#include <algorithm>
#include <cmath>

TSprite::TSprite(TSpriteEngine& engine) : Engine_(engine) {}

QRect TSprite::BoundsRect() const {
    return QRect(int(std::lround(X)), int(std::lround(Y)), Width, Height);
}

// Bounds that merely touch do not count: a sprite at X 0 with Width 10 covers pixels 0 to 9 and
// misses one at X 10.
bool TSprite::Overlaps(const TSprite& other) const {
    return BoundsRect().intersects(other.BoundsRect());
}

std::vector<TSprite*> TSprite::Overlapping() const {
    std::vector<TSprite*> hits;
    if (!Collisioned || Dead)
        return hits;
    for (int i = 0; i < Engine_.Count(); ++i) {
        TSprite* s = Engine_.Sprite(i);
        if (s != this && s->Collisioned && !s->Dead && Overlaps(*s))
            hits.push_back(s);
    }
    return hits;
}

// ---------------------------------------------------------------------------------------------

void TImageSprite::SetImage(const TPictureItem* image) {
    Image_ = image;
    Width = image ? image->PatternW() : 0;
    Height = image ? image->PatternH() : 0;
}

int TImageSprite::Pattern() const {
    if (AnimCount <= 0)
        return AnimStart;
    // AnimPos is public, so it is clamped: with AnimStart 4 and AnimCount 3, position 1.7 gives
    // pattern 5 and position 9 gives 6.
    return AnimStart + std::clamp(int(std::floor(AnimPos)), 0, AnimCount - 1);
}

void TImageSprite::DoMove(int moveMs) {
    if (AnimCount <= 0 || AnimSpeed <= 0)
        return;
    AnimPos += AnimSpeed * moveMs / 1000.0;
    // A looped position wraps: 4 patterns at speed 10 go from 3.5 over 250 ms to 6.0, then to 2.0.
    // Otherwise it halts at 3, where AnimEnded turns true.
    if (AnimLooped)
        AnimPos = std::fmod(AnimPos, double(AnimCount));
    else
        AnimPos = std::min(AnimPos, double(AnimCount - 1));
}

void TImageSprite::DoDraw(TDrawSurface& surface) {
    if (Image_)
        DrawPattern(surface, *Image_, Pattern(), int(std::lround(X)), int(std::lround(Y)));
}

// ---------------------------------------------------------------------------------------------

TSpriteEngine::~TSpriteEngine() {
    // Zero makes Clear destroy the sprites now instead of deferring to the end of a pass.
    Passes_ = 0;
    Clear();
}

TSprite* TSpriteEngine::Add(std::unique_ptr<TSprite> sprite) {
    Sprites_.push_back(std::move(sprite));
    return Sprites_.back().get();
}

bool TSpriteEngine::Contains(const TSprite* sprite) const {
    return std::any_of(Sprites_.begin(), Sprites_.end(),
                       [sprite](const auto& s) { return s.get() == sprite; });
}

// Sprites are taken out of the list before any is destroyed, so a destructor that calls back into
// the engine (an end notification that clears the scene) finds the list consistent.
void TSpriteEngine::Destroy(std::vector<std::unique_ptr<TSprite>> sprites) {
    for (auto& s : sprites)
        s.reset();
}

void TSpriteEngine::Remove(TSprite* sprite) {
    if (Passes_ > 0) {
        // The running pass still holds a raw pointer to the sprite, so it must stay allocated
        // until the pass ends.
        sprite->Dead = true;
        return;
    }
    auto it =
        std::find_if(Sprites_.begin(), Sprites_.end(), [sprite](const auto& s) { return s.get() == sprite; });
    if (it == Sprites_.end())
        return;
    std::vector<std::unique_ptr<TSprite>> gone;
    gone.push_back(std::move(*it));
    Sprites_.erase(it);
    Destroy(std::move(gone));
}

void TSpriteEngine::Clear() {
    if (Passes_ > 0) {
        ClearPending_ = true;
        for (auto& s : Sprites_)
            s->Dead = true;
        return;
    }
    ClearPending_ = false;
    Destroy(std::exchange(Sprites_, {}));
}

void TSpriteEngine::RemoveDead() {
    if (Passes_ > 0)
        return;
    std::vector<std::unique_ptr<TSprite>> gone;
    // Stable, because creation order decides the drawing order among equal Z.
    auto keep =
        std::stable_partition(Sprites_.begin(), Sprites_.end(), [](const auto& s) { return !s->Dead; });
    std::move(keep, Sprites_.end(), std::back_inserter(gone));
    Sprites_.erase(keep, Sprites_.end());
    Destroy(std::move(gone));
}

void TSpriteEngine::Move(int moveMs) {
    // DoMove may add sprites and reallocate Sprites_, so the loop cannot iterate that vector.
    // Sprites added now get their first move in the next pass.
    std::vector<TSprite*> pass;
    pass.reserve(Sprites_.size());
    for (const auto& s : Sprites_)
        pass.push_back(s.get());
    ++Passes_;
    for (TSprite* s : pass)
        if (!s->Dead)
            s->DoMove(moveMs);
    --Passes_;
    if (ClearPending_)
        Clear();
    else
        RemoveDead();
}

void TSpriteEngine::Draw(TDrawSurface& surface) {
    std::vector<TSprite*> pass;
    pass.reserve(Sprites_.size());
    for (const auto& s : Sprites_)
        pass.push_back(s.get());
    std::stable_sort(pass.begin(), pass.end(),
                     [](const TSprite* a, const TSprite* b) { return a->Z < b->Z; });
    ++Passes_;
    for (TSprite* s : pass)
        if (!s->Dead && s->Visible)
            s->DoDraw(surface);
    --Passes_;
    // What was removed or cleared while drawing goes now.
    if (ClearPending_)
        Clear();
    else
        RemoveDead();
}
