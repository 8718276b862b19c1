#pragma once
// The layers of a picture, bottom to top: each is drawn over the ones before it. The raster
// picture and the vector pictures both draw them by walking this one list.

#include <array>

enum class TPictureLayer {
    Ground,       // the white paper under everything
    Header,       // "n=" and the dimension; with the construction shown, the last step's name
    Construction, // the dotted mirror axis and the centre dot
    Edges,        // a line for every edge entry
    Circles,      // a circle at every vertex
    Labels,       // every vertex's label
};

inline constexpr std::array PictureLayers{TPictureLayer::Ground, TPictureLayer::Header,  TPictureLayer::Construction,
                                          TPictureLayer::Edges,  TPictureLayer::Circles, TPictureLayer::Labels};

// The layers the display switches leave out when off, and how the edges are drawn.
struct TShownLayers {
    bool Construction = true;
    bool Labels = true;
    bool EdgeColours = false; // each edge in the colour of its direction (EdgeColours.h), not black
};

// Calls draw(layer) for every layer the picture shows, bottom first, from the layer `from` up.
template <typename TDraw>
void DrawPictureLayers(TShownLayers shown, TDraw&& draw, TPictureLayer from = TPictureLayer::Ground)
{
    bool reached = false;
    for (const TPictureLayer layer : PictureLayers) {
        reached = reached || layer == from;
        const bool switchedOff = (layer == TPictureLayer::Construction && !shown.Construction)
                                 || (layer == TPictureLayer::Labels && !shown.Labels);
        if (reached && !switchedOff)
            draw(layer);
    }
}
