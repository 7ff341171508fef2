// The sprite engine of the games: sprites with position, size, Z order and visibility, moved by
// the move time they are given and drawn in Z order; dead sprites are removed after the move pass.
#pragma once

#include "platform/DrawSurface.h"
#include "platform/ImageListFile.h"

#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class TSpriteEngine;

class TSprite {
public:
    explicit TSprite(TSpriteEngine& engine);
    virtual ~TSprite() = default;
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    TSpriteEngine& Engine() const { return Engine_; }

    double X = 0;
    double Y = 0;
    int Width = 0;
    int Height = 0;
    int Z = 0;
    bool Visible = true;
    // Takes part in overlap tests.
    bool Collisioned = false;
    // Marked for removal: the engine destroys it after the move pass (or at once, see Dead()).
    bool Dead = false;

    QRect BoundsRect() const;
    bool Overlaps(const TSprite& other) const;
    // The live collision-enabled sprites other than this one whose bounds overlap this one's
    // (empty unless this one is collision-enabled), in creation order.
    std::vector<TSprite*> Overlapping() const;

    // Engine passes.
    virtual void DoMove(int moveMs) { (void)moveMs; }
    virtual void DoDraw(TDrawSurface& surface) { (void)surface; }

private:
    TSpriteEngine& Engine_;
};

// A sprite showing the patterns of an image-list item, optionally animated over a range of them.
class TImageSprite : public TSprite {
public:
    using TSprite::TSprite;

    // Sets the picture and the sprite's size to its pattern size. The item belongs to an image
    // list, which must outlive the sprite (clear the sprites before reloading the list).
    void SetImage(const TPictureItem* image);
    const TPictureItem* Image() const { return Image_; }

    int AnimStart = 0;      // first pattern of the animation
    int AnimCount = 0;      // patterns in the animation; 0: no animation, pattern AnimStart
    double AnimSpeed = 0;   // patterns per second of move time
    bool AnimLooped = true; // false: stops on the last pattern
    double AnimPos = 0;     // position within the animation, in patterns
    bool AnimEnded() const { return !AnimLooped && AnimCount > 0 && AnimPos >= AnimCount - 1; }
    int Pattern() const;

    void DoMove(int moveMs) override;
    void DoDraw(TDrawSurface& surface) override;

private:
    const TPictureItem* Image_ = nullptr;
};

class TSpriteEngine {
public:
    TSpriteEngine() = default;
    ~TSpriteEngine();
    TSpriteEngine(const TSpriteEngine&) = delete;
    TSpriteEngine& operator=(const TSpriteEngine&) = delete;

    // Creates a sprite owned by the engine: Make<TImageSprite>() or Make<TFoo>(args...), where
    // TFoo's constructor takes the engine first.
    template <class T, class... Args> T* Make(Args&&... args) {
        auto sprite = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T* raw = sprite.get();
        Add(std::move(sprite));
        return raw;
    }
    TSprite* Add(std::unique_ptr<TSprite> sprite);

    // Destroys a sprite. During a pass it is only marked dead and destroyed when the pass ends.
    void Remove(TSprite* sprite);
    // Destroys every sprite (at the end of the pass when called during one).
    void Clear();

    // The move pass: every live sprite's DoMove in creation order, then the dead ones are removed.
    void Move(int moveMs);
    // Removes the sprites marked dead.
    void RemoveDead();
    // The draw pass: every visible live sprite in Z order (creation order among equal Z).
    void Draw(TDrawSurface& surface);

    int Count() const { return int(Sprites_.size()); }
    // In creation order.
    TSprite* Sprite(int i) const { return Sprites_.at(size_t(i)).get(); }
    bool Contains(const TSprite* sprite) const;

private:
    void Destroy(std::vector<std::unique_ptr<TSprite>> sprites);

    std::vector<std::unique_ptr<TSprite>> Sprites_;
    int Passes_ = 0; // > 0 while a pass runs
    bool ClearPending_ = false;
};
