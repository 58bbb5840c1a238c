/*
 * Records a frame's triangles as commands, each with its own copy of the vertices, a clip box,
 * pixel bounds and a hash, so that two frames can be compared and only the difference redrawn. A
 * list is reset, filled through the drawing calls, compared with the previous list by damageSince
 * and then replayed. Replaying over areas clears each one and draws, in order, the commands that
 * touch it. Areas that change frame after frame have the pixels beneath the change kept in
 * Backdrops, which spares drawing those commands again.
 */
#include "eng/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "eng/Texture.h"

namespace eng {

namespace {

// Halves go up for negative values too, so -2.5 gives -2 where std::round gives -3. An edge
// therefore rounds the same way on both sides of zero.
int roundPixel(float v) { return static_cast<int>(std::floor(v + 0.5f)); }

uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return h;
}

uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        // Copied because the data need not be aligned for a 64-bit read.
        std::memcpy(&w, p + i, 8);
        h = mix(h, w);
    }
    // The last 1 to 7 bytes are padded with zeros: 12 bytes make one full word and a tail of 4.
    uint64_t tail = 0;
    if (i < n) {
        std::memcpy(&tail, p + i, n - i);
        h = mix(h, tail);
    }
    return h;
}

// Past this many boxes they are not merged pair by pair: one box holds them all.
constexpr size_t kMaxBoxesToMerge = 48;

// True when every pair of triangles is an upright rectangle copied pixel for pixel from the
// texture, the same way up: what a renderer blits without stretching.
bool onlyExactCopies(const Texture& texture, const Vertex* v, const int* indices, int count) {
    // False is the cautious answer: the command counts as stretched, which can enlarge the redrawn
    // area but not spoil the picture.
    if (!indices || count <= 0 || count % 6 != 0) return false;
    const float tw = static_cast<float>(texture.getPixelsWide()), th = static_cast<float>(texture.getPixelsHigh());
    auto same = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    // A copy of n pixels: n texels wide in the texture, at least n and not quite n + 1 on screen.
    auto exact = [](float screen, float texels) {
        const float n = std::round(texels);
        // With 32 texels, 32.0005 pixels on screen pass and 31.9995 do not.
        return n >= 1 && std::fabs(texels - n) < 1e-3f && screen >= n && screen < n + 1e-3f;
    };
    for (int i = 0; i < count; i += 6) {
        const int* q = indices + i;
        // Expects each rectangle as corners a b c, a c d, such as indices 0 1 2 0 2 3, with a and
        // c opposite each other.
        if (q[0] != q[3] || q[2] != q[4]) return false;
        const Vertex &a = v[q[0]], &b = v[q[1]], &c = v[q[2]], &d = v[q[5]];
        const Vec2 pa = a.position, pb = b.position, pc = c.position, pd = d.position;
        // The walk round the corners may start along a vertical edge or a horizontal one.
        const bool upright = (same(pa.x, pb.x) && same(pb.y, pc.y) && same(pc.x, pd.x) && same(pd.y, pa.y)) ||
                             (same(pa.y, pb.y) && same(pb.x, pc.x) && same(pc.y, pd.y) && same(pd.x, pa.x));
        if (!upright) return false;
        const float dx = pc.x - pa.x, dy = pc.y - pa.y;
        const float du = (c.uv.x - a.uv.x) * tw, dv = (c.uv.y - a.uv.y) * th;
        if (dx * du <= 0 || dy * dv <= 0) return false;  // mirrored, or a quarter turn
        if (!exact(std::fabs(dx), std::fabs(du)) || !exact(std::fabs(dy), std::fabs(dv))) return false;
    }
    return true;
}

}  // namespace

PixelBox PixelBox::intersection(const PixelBox& o) const {
    // Boxes that do not meet give an inverted result, for example x from 20 to 10, so callers must
    // test empty() before using it.
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

PixelBox PixelBox::unionWith(const PixelBox& o) const {
    // An empty box adds nothing, so its coordinates cannot stretch the result and a union can be
    // built up from an empty start.
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
}

void DrawList::reset(Size outputSize) {
    _size = outputSize;
    // Rounded up so that a partly covered last pixel still counts: a width of 100.5 gives 101.
    _screen = {0, 0, static_cast<int>(std::ceil(outputSize.width)), static_cast<int>(std::ceil(outputSize.height))};
    _commands.clear();
    _vertices.clear();
    _indices.clear();
    _clips.clear();
}

void DrawList::pushClipRect(const Rect& pixels) {
    PixelBox b{roundPixel(pixels.getMinX()), roundPixel(pixels.getMinY()), roundPixel(pixels.getMaxX()),
               roundPixel(pixels.getMaxY())};
    // Each entry is already cut by the ones around it, so the top alone is the full clip and a
    // command needs to store only that one box.
    if (!_clips.empty()) b = b.intersection(_clips.back());
    _clips.push_back(b);
}

void DrawList::popClipRect() {
    if (!_clips.empty()) _clips.pop_back();
}

void DrawList::drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                             int indexCount) {
    if (!vertices || vertexCount <= 0) return;
    Command c;
    c.clipped = !_clips.empty();
    if (c.clipped) {
        c.clip = _clips.back();
        if (c.clip.empty()) return;  // nothing of it can show
    }
    float minX = vertices[0].position.x, maxX = minX, minY = vertices[0].position.y, maxY = minY;
    bool finite = true;
    for (int i = 0; i < vertexCount; ++i) {
        const Vec2 p = vertices[i].position;
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
            finite = false;
            break;
        }
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A pixel of margin: rounding of blit edges and filtering reach past the exact outline.
    PixelBox bounds = _screen;
    // An outline with a coordinate that is not finite, or one 1e7 or more across, is taken to
    // cover the whole screen. Otherwise x from 10.2 to 20.5 gives bounds from 9 to 22, before they
    // are cut to the screen.
    if (finite && maxX - minX < 1e7f && maxY - minY < 1e7f)
        bounds = PixelBox{static_cast<int>(std::floor(minX)) - 1, static_cast<int>(std::floor(minY)) - 1,
                          static_cast<int>(std::ceil(maxX)) + 1, static_cast<int>(std::ceil(maxY)) + 1}
                     .intersection(_screen);
    if (c.clipped) bounds = bounds.intersection(c.clip);
    // What lies off the screen or outside its clip is not recorded, so its movement causes no
    // damage.
    if (bounds.empty()) return;
    c.bounds = bounds;
    if (texture) {
        c.texture = texture;
        // Id and version are copied at recording time, so a texture whose version changes between
        // frames compares as different even at the same address.
        c.textureId = texture->getId();
        c.textureVersion = texture->getVersion();
        c.stretch = !onlyExactCopies(*texture, vertices, indices, indexCount);
    }
    c.firstVertex = static_cast<uint32_t>(_vertices.size());
    c.vertexCount = static_cast<uint32_t>(vertexCount);
    // The indices are copied unchanged, as they count from the command's own first vertex;
    // replaying passes a pointer to that vertex.
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    c.firstIndex = static_cast<uint32_t>(_indices.size());
    if (indices && indexCount > 0) {
        c.indexCount = static_cast<uint32_t>(indexCount);
        _indices.insert(_indices.end(), indices, indices + indexCount);
    }
    // Covers only data that sameCommand compares too, so equal commands have equal hashes and
    // damageSince can look them up by hash.
    uint64_t h = mix(mix(c.textureId, c.textureVersion), c.clipped ? 1 : 0);
    if (c.clipped) h = hashBytes(h, &c.clip, sizeof c.clip);
    h = hashBytes(h, vertices, sizeof(Vertex) * static_cast<size_t>(vertexCount));
    if (c.indexCount) h = hashBytes(h, indices, sizeof(int) * c.indexCount);
    c.hash = h;
    _commands.push_back(c);
}

bool DrawList::sameCommand(const Command& a, const DrawList& other, const Command& b) const {
    // The cheap tests come first, and the byte comparison below settles equal hashes of different
    // content. Values such as 0.0 and -0.0 count as different there, which costs a redraw at most.
    if (a.hash != b.hash || a.textureId != b.textureId || a.textureVersion != b.textureVersion ||
        a.vertexCount != b.vertexCount || a.indexCount != b.indexCount || a.clipped != b.clipped)
        return false;
    if (a.clipped && !(a.clip == b.clip)) return false;
    if (std::memcmp(&_vertices[a.firstVertex], &other._vertices[b.firstVertex], sizeof(Vertex) * a.vertexCount) != 0)
        return false;
    // Tested first because a command without indices may have a firstIndex at the very end of the
    // array.
    return a.indexCount == 0 ||
           std::memcmp(&_indices[a.firstIndex], &other._indices[b.firstIndex], sizeof(int) * a.indexCount) == 0;
}

void DrawList::replay(Renderer& target) const {
    for (const Command& c : _commands) {
        if (c.clipped) target.pushClipRect(c.clip.toRect());
        target.drawTriangles(c.texture, &_vertices[c.firstVertex], static_cast<int>(c.vertexCount),
                             c.indexCount ? &_indices[c.firstIndex] : nullptr, static_cast<int>(c.indexCount));
        if (c.clipped) target.popClipRect();
    }
}

void Backdrops::clear() {
    // Forgets the kept areas and the last damage, so nothing from before can be put back later.
    for (Kept& k : _kept) k = Kept{};
    _lastAreas.clear();
}

void DrawList::draw(Renderer& target, const Command& c) const {
    if (c.clipped) target.pushClipRect(c.clip.toRect());
    target.drawTriangles(c.texture, &_vertices[c.firstVertex], static_cast<int>(c.vertexCount),
                         c.indexCount ? &_indices[c.firstIndex] : nullptr, static_cast<int>(c.indexCount));
    if (c.clipped) target.popClipRect();
}

void DrawList::commandsIn(const PixelBox& area, std::vector<uint32_t>& out) const {
    out.clear();
    // The numbers come out in drawing order, which the comparisons of leading commands in the
    // replay over areas depend on.
    for (uint32_t n = 0; n < _commands.size(); ++n)
        if (_commands[n].bounds.intersects(area)) out.push_back(n);
}

size_t DrawList::replay(Renderer& target, const std::vector<PixelBox>& areas, Color4B clear, const DrawList* last,
                        Backdrops* backdrops) const {
    // What stays on screen untouched keeps its textures as if drawn.
    for (const Command& c : _commands)
        if (c.texture) target.keepTexture(c.texture);
    // Kept commands are stored as positions in the previous list, so without that list they cannot
    // be checked.
    if (!last) backdrops = nullptr;
    if (backdrops)
        for (Backdrops::Kept& k : backdrops->_kept) k.used = false;
    size_t putBack = 0;
    std::vector<uint32_t> hits, lastHits;
    // For an area damaged in several frames running, the first frame only notes it in _lastAreas,
    // the second keeps the pixels under the change, and from the third on they are put back while
    // the commands beneath stay the same.
    for (const PixelBox& area : areas) {
        commandsIn(area, hits);
        target.pushClipRect(area.toRect());
        size_t drawn = 0;
        Backdrops::Kept* kept = nullptr;
        int slot = -1;
        if (backdrops) {
            for (int i = 0; i < Backdrops::kSlots && !kept; ++i) {
                Backdrops::Kept& k = backdrops->_kept[i];
                // Only the very same box will do, and a slot serves one area per frame.
                if (k.valid && !k.used && k.area == area) {
                    kept = &k;
                    slot = i;
                }
            }
        }
        // Put back: the commands kept under the change are still the first ones here, unchanged.
        if (kept) {
            // Fewer commands here than were kept, or one that differs, means the kept pixels no
            // longer show what lies beneath.
            bool same = kept->under.size() <= hits.size();
            for (size_t i = 0; same && i < kept->under.size(); ++i)
                same = kept->under[i] < last->_commands.size() &&
                       sameCommand(_commands[hits[i]], *last, last->_commands[kept->under[i]]);
            if (same && target.putBackPixels(slot, area.toRect())) {
                drawn = kept->under.size();
                // The positions are rewritten for this list, which will be the previous one in the
                // next frame.
                kept->under.assign(hits.begin(), hits.begin() + static_cast<long>(drawn));
                kept->used = true;
                ++putBack;
            } else {
                // The renderer may refuse too; either way the area is drawn from the background up
                // below.
                kept->valid = false;
                kept = nullptr;
            }
        }
        if (!kept) {
            target.clearClip(clear);
            // An area damaged in the last frame too keeps what lies under its change: the
            // commands here that are the same, in the same order, as the last frame's first ones.
            size_t under = 0;
            if (backdrops && std::find(backdrops->_lastAreas.begin(), backdrops->_lastAreas.end(), area) !=
                                 backdrops->_lastAreas.end()) {
                last->commandsIn(area, lastHits);
                // Counts the common start of both lists: background, panel, new text against
                // background, panel, old text gives 2.
                while (under < hits.size() && under < lastHits.size() &&
                       sameCommand(_commands[hits[under]], *last, last->_commands[lastHits[under]]))
                    ++under;
                if (under == hits.size()) under = 0;  // nothing changes on top of them here
            }
            if (under > 0) {
                // Exactly these commands must be on the target when keepPixels runs, before
                // anything above them is drawn.
                for (; drawn < under; ++drawn) draw(target, _commands[hits[drawn]]);
                // A free slot, else one whose area has not come up yet this frame.
                int free = -1;
                for (int i = 0; i < Backdrops::kSlots && free < 0; ++i)
                    if (!backdrops->_kept[i].used && !backdrops->_kept[i].valid) free = i;
                for (int i = 0; i < Backdrops::kSlots && free < 0; ++i)
                    if (!backdrops->_kept[i].used) free = i;
                if (free >= 0) {
                    Backdrops::Kept& k = backdrops->_kept[free];
                    // Emptied first, so if the renderer refuses to keep the pixels the slot stays
                    // free.
                    k = Backdrops::Kept{};
                    if (target.keepPixels(free, area.toRect())) {
                        k.valid = k.used = true;
                        k.area = area;
                        k.under.assign(hits.begin(), hits.begin() + static_cast<long>(under));
                    }
                }
            }
        }
        // Draws what is left: everything above a backdrop, or the whole area when there is none.
        for (; drawn < hits.size(); ++drawn) draw(target, _commands[hits[drawn]]);
        target.popClipRect();
    }
    if (backdrops) {
        // A backdrop not used this frame goes, since its positions refer to a list that is about
        // to be recorded over.
        for (Backdrops::Kept& k : backdrops->_kept)
            if (!k.used) k = Backdrops::Kept{};
        backdrops->_lastAreas = areas;
    }
    return putBack;
}

void DrawList::holdStretchesWhole(std::vector<PixelBox>& areas) const {
    // Repeats until nothing changes, because a grown area can reach another stretched command or
    // another area. With an area 0 to 10 and stretches at 5 to 20 and 18 to 30, it ends as 0 to
    // 30. Areas only grow or merge, so the loop ends.
    for (bool grown = true; grown;) {
        grown = false;
        for (PixelBox& area : areas)
            for (const Command& c : _commands) {
                if (!c.stretch || !c.bounds.intersects(area)) continue;
                const PixelBox both = area.unionWith(c.bounds);
                if (both == area) continue;
                area = both;
                grown = true;
            }
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = areas.size() - 1; j > i; --j)
                if (areas[i].intersects(areas[j])) {
                    areas[i] = areas[i].unionWith(areas[j]);
                    areas.erase(areas.begin() + static_cast<long>(j));
                    grown = true;
                }
    }
}

std::vector<PixelBox> DrawList::damageSince(const DrawList& before, bool wholeStretches, size_t maxAreas) const {
    const auto& olds = before._commands;
    // The old commands by hash; equal hashes keep their order, so repeats match in turn.
    std::vector<std::pair<uint64_t, uint32_t>> byHash(olds.size());
    for (uint32_t i = 0; i < olds.size(); ++i) byHash[i] = {olds[i].hash, i};
    std::sort(byHash.begin(), byHash.end());
    std::vector<char> used(olds.size(), 0);
    std::vector<int> match(_commands.size(), -1);
    for (size_t n = 0; n < _commands.size(); ++n) {
        const Command& c = _commands[n];
        // Position 0 sorts before all others of the same hash, so the search lands on the first of
        // them.
        auto it = std::lower_bound(byHash.begin(), byHash.end(), std::make_pair(c.hash, uint32_t{0}));
        for (; it != byHash.end() && it->first == c.hash; ++it) {
            // Each old command is matched once at most, so two equal commands now need two equal
            // ones before.
            if (used[it->second] || !sameCommand(c, before, olds[it->second])) continue;
            used[it->second] = 1;
            match[n] = static_cast<int>(it->second);
            break;
        }
    }

    // The longest run of matches in the same order in both lists stays; the rest is damage.
    std::vector<int> tails;  // index into `match` of the smallest tail of each run length
    // Links each match to the one before it in its run. Order matters because later commands paint
    // over earlier ones. With matches 2, 0, 1, none, 3 the run kept is 0, 1, 3; the first command
    // has moved and counts as damage, as does the fourth, which is new.
    std::vector<int> previous(_commands.size(), -1);
    for (size_t n = 0; n < match.size(); ++n) {
        if (match[n] < 0) continue;
        // The matches that tails refers to are in rising order, so a binary search finds the run
        // to extend or the tail to replace with a smaller one.
        auto pos =
            std::lower_bound(tails.begin(), tails.end(), match[n], [&](int t, int value) { return match[t] < value; });
        if (pos != tails.begin()) previous[n] = *(pos - 1);
        if (pos == tails.end()) {
            tails.push_back(static_cast<int>(n));
        } else {
            *pos = static_cast<int>(n);
        }
    }
    std::vector<char> kept(_commands.size(), 0);
    std::vector<char> oldKept(olds.size(), 0);
    // Walks the links back from the end of the longest run and marks its members in both lists.
    for (int n = tails.empty() ? -1 : tails.back(); n >= 0; n = previous[n]) {
        kept[n] = 1;
        oldKept[match[n]] = 1;
    }

    std::vector<PixelBox> boxes;
    for (size_t n = 0; n < _commands.size(); ++n)
        if (!kept[n]) boxes.push_back(_commands[n].bounds);
    // Old commands that are gone or have moved leave pixels behind, so their former place must be
    // repainted too.
    for (size_t o = 0; o < olds.size(); ++o)
        if (!oldKept[o]) boxes.push_back(olds[o].bounds.intersection(_screen));
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(), [](const PixelBox& b) { return b.empty(); }), boxes.end());
    if (boxes.size() > kMaxBoxesToMerge || maxAreas <= 1) {
        PixelBox all;
        for (const PixelBox& b : boxes) all = all.unionWith(b);
        boxes.assign(1, all);
        // With nothing changed the union is empty, and the result must then hold no boxes at all.
        if (all.empty()) boxes.clear();
        if (wholeStretches) holdStretchesWhole(boxes);
        return boxes;
    }
    // Merges the pair that costs least, while there are too many or a merge costs nothing.
    while (boxes.size() > 1) {
        long long best = 0;
        size_t bi = 0, bj = 0;
        bool found = false;
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                // The extra pixels a merge would draw. Two 10 by 10 boxes side by side cost 300 -
                // 200 = 100 with a gap of 10 between them, and 200 - 200 = 0 when they touch;
                // overlapping boxes can go below zero.
                long long cost = boxes[i].unionWith(boxes[j]).area() - boxes[i].area() - boxes[j].area();
                if (!found || cost < best) {
                    best = cost;
                    bi = i;
                    bj = j;
                    found = true;
                }
            }
        if (boxes.size() <= maxAreas && best > 0) break;
        boxes[bi] = boxes[bi].unionWith(boxes[bj]);
        // bj is always greater than bi, so erasing it leaves the merged box in place.
        boxes.erase(boxes.begin() + static_cast<long>(bj));
    }
    // Comes after the merging and can only join boxes further, so the limit of maxAreas still
    // holds.
    if (wholeStretches) holdStretchesWhole(boxes);
    return boxes;
}

}  // namespace eng
