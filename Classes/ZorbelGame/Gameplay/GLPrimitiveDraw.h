// Draws 2-D polygons of one colour straight through the engine's built-in program for
// positions with a uniform colour: outlined, or filled with the outline drawn over the
// fill. A debugging aid: the screens that show boards create one and hand it to their
// boards, but nothing the player sees is drawn with it. Points are world coordinates.
// Depends on the engine's Program and Runtime (direct polygons, draw-call counter).
#pragma once

#include "eng/geometry.h"
#include "eng/render.h"

class GLPrimitiveDraw {
public:
    GLPrimitiveDraw();
    ~GLPrimitiveDraw();
    GLPrimitiveDraw(const GLPrimitiveDraw&) = delete;
    GLPrimitiveDraw& operator=(const GLPrimitiveDraw&) = delete;

    // Takes (and retains) the built-in program and finds its "u_color" uniform.
    void InitShader();

    // A closed line loop through the points in `colour`; one draw call.
    void DrawPolygon(const eng::Vec2* points, int count, eng::Color4 colour);
    // A triangle fan in `fillColour`, then the loop in `outlineColour`; two draw calls.
    void DrawSolidPolygon(const eng::Vec2* points, int count, eng::Color4 outlineColour,
                          eng::Color4 fillColour);

    // The program in use and its colour location, for whoever needs to look.
    eng::Program* GetProgram() const { return program; }
    int GetColorLocation() const { return colorLocation; }

private:
    // Makes the program current with `colour` (each byte divided by 255).
    void UseWithColour(eng::Color4 colour);

    eng::Program* program = nullptr;
    int colorLocation = -1;
};
