// One-pixel lines and the white outlines of wireframed triangles.
#pragma once

#include <cstdint>

#include "render/render_vertex.h"

// Bresenham line into the render target through PutPixel (positions outside are skipped). Both end
// points are plotted; the line always runs from its left end (its top end when mostly vertical).
void DrawLine(int x0, int y0, int x1, int y1, uint32_t colour);

// The three edges of a projected triangle, corners truncated toward zero: P0-P1, P1-P2, P2-P0.
void DrawWireTriangle(const RenderTriangle& triangle, uint32_t colour);
