// The SDL side of the GUI benchmarks draws its labels as the canvas does:
// glyphs rasterised once by SDL2_ttf into one texture, each with where it
// lies in it and how far it advances.
#pragma once

#include "shim/sdlHeaders.h"
#include <SDL2/SDL_ttf.h>

#include <map>
#include <string>

namespace bench
{
struct GlyphAtlas
{
    SDL_Texture* texture = nullptr;
    struct Glyph
    {
        SDL_Rect source;
        int advance;
    };
    std::map<char, Glyph> glyphs;
    int width = 1;
    int height = 0;
};

/// The glyphs of the characters side by side in a texture of 1,024 pixels'
/// width; the caller destroys the texture.
inline GlyphAtlas makeGlyphAtlas(SDL_Renderer* renderer, TTF_Font* font, const std::string& characters)
{
    GlyphAtlas atlas;
    atlas.height = TTF_FontHeight(font);
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, 1024, atlas.height, 32, SDL_PIXELFORMAT_RGBA32);
    int x = 0;
    for (char c : characters)
    {
        SDL_Surface* glyph = TTF_RenderGlyph_Blended(font, Uint16(c), SDL_Color{255, 255, 255, 255});
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics(font, Uint16(c), &minx, &maxx, &miny, &maxy, &advance);
        if (glyph)
        {
            SDL_Rect to{x, 0, glyph->w, glyph->h};
            SDL_SetSurfaceBlendMode(glyph, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(glyph, nullptr, sheet, &to);
            atlas.glyphs[c] = GlyphAtlas::Glyph{to, advance};
            x += glyph->w + 1;
            SDL_FreeSurface(glyph);
        }
    }
    atlas.texture = SDL_CreateTextureFromSurface(renderer, sheet);
    atlas.width = sheet->w;
    SDL_FreeSurface(sheet);
    return atlas;
}
} // namespace bench
