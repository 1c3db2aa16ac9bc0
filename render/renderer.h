// The renderer as a whole: start-up, shutdown and the start of each frame.
#pragma once

// Allocates the triangle and sort lists, sets the projection and the clip planes, and takes the
// frame buffer's record as the render target.
void RendererInit();
// Frees everything the renderer owns and puts every renderer record back to its initial value
// (also the reset of the render state, the triangle and sort lists and the matrices).
void RendererShutdown();
// Empties the triangle list and the sort list for a new frame.
void BeginFrame();
