/*
 * Draws a frame with OpenGL 3.3: Create loads the entry points, builds two shader programs and the
 * fixed objects, and Render then plans the frame, uploads changed instances, and draws opaque
 * batches, transparent batches, effects and the optional 2D overlay in that order. The GPU copies
 * of meshes, batches and textures sit in maps keyed by the ids of their engine objects; they are
 * made on first use and dropped at the end of a frame once their source is gone. The GL context
 * has to be current for these calls, the destructor included, and ReadPixels works only after a
 * first Render.
 */
#include "engine/render/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/render/FramePlan.h"
#include "engine/render/GlApi.h"
#include "engine/render/NullRenderer.h"

namespace engine::render {

namespace {

// Each instance carries the top three rows of its model matrix. The GLSL mat4 constructor takes
// columns, so the rows are put in as columns and transposed; the fixed fourth row is (0, 0, 0, 1).
// The attribute locations must match those set in BatchFor. Texture coordinates are scaled, then
// shifted: with scale 2 and offset 0.5, u = 0.25 becomes 1.0.
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_row0;
layout(location = 4) in vec4 i_row1;
layout(location = 5) in vec4 i_row2;
layout(location = 7) in vec4 i_color;
layout(location = 8) in float i_ownColor;
uniform mat4 u_viewProj;
uniform vec4 u_materialColor;
uniform vec4 u_uvTransform;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
void main() {
  mat4 model = transpose(mat4(i_row0, i_row1, i_row2, vec4(0.0, 0.0, 0.0, 1.0)));
  gl_Position = u_viewProj * (model * vec4(a_position, 1.0));
  v_normal = mat3(model) * a_normal;
  v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
  v_color = i_ownColor > 0.5 ? i_color : u_materialColor;
}
)";

// The normal is normalised again because interpolation and a scaled model matrix change its
// length. With ambient 0.2, light 0.8 and a dot product of 0.5 the colour is multiplied by 0.6; a
// surface facing away gets the ambient part alone. Alpha is not lit. u_toLight is used as given,
// so its length scales the light.
const char* kMeshFragment = R"(#version 330 core
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
uniform int u_lit;
uniform vec3 u_toLight;
uniform vec3 u_lightColor;
uniform vec3 u_ambient;
out vec4 o_color;
void main() {
  vec4 c = v_color * texture(u_texture, v_uv);
  if (u_lit == 1) {
    vec3 n = normalize(v_normal);
    c.rgb *= u_ambient + u_lightColor * max(dot(n, u_toLight), 0.0);
  }
  o_color = c;
}
)";

// There is no model matrix: positions arrive already in the space that u_viewProj expects, which
// is the scene's for effects and pixels for the overlay.
const char* kStreamVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_viewProj;
uniform vec4 u_uvTransform;
uniform vec4 u_tint;
out vec2 v_uv;
out vec4 v_color;
void main() {
  gl_Position = u_viewProj * vec4(a_position, 1.0);
  v_uv = a_uv * u_uvTransform.xy + u_uvTransform.zw;
  v_color = a_color * u_tint;
}
)";

// The texture multiplies the colour, so a batch without a texture, which gets the white one, shows
// its plain vertex colour and tint.
const char* kStreamFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = v_color * texture(u_texture, v_uv); }
)";

// One struct serves both shader pairs. A uniform that a program lacks keeps location -1, and GL
// silently ignores writes to that location.
struct Program {
  GLuint id = 0;
  GLint viewProj = -1, materialColor = -1, uvTransform = -1, texture = -1, lit = -1, toLight = -1, lightColor = -1,
        ambient = -1, tint = -1;
};

// Returns 0 on failure with the compiler's log in `error`; the shader object is already deleted
// then. A log longer than the buffer is cut off but still ends in a null.
GLuint CompileShader(GLenum kind, const char* source, std::string& error) {
  GLuint s = gl::CreateShader(kind);
  gl::ShaderSource(s, 1, &source, nullptr);
  gl::CompileShader(s);
  GLint ok = 0;
  gl::GetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetShaderInfoLog(s, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    gl::DeleteShader(s);
    return 0;
  }
  return s;
}

// On failure p.id is 0, so ReleaseAll has nothing to delete for this program.
bool BuildProgram(const char* vs, const char* fs, Program& p, std::string& error) {
  GLuint v = CompileShader(GL_VERTEX_SHADER, vs, error);
  if (!v) return false;
  GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    gl::DeleteShader(v);
    return false;
  }
  p.id = gl::CreateProgram();
  gl::AttachShader(p.id, v);
  gl::AttachShader(p.id, f);
  gl::LinkProgram(p.id);
  // Deleting an attached shader only marks it; GL frees it together with the program, so no shader
  // ids have to be kept.
  gl::DeleteShader(v);
  gl::DeleteShader(f);
  GLint ok = 0;
  gl::GetProgramiv(p.id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    gl::GetProgramInfoLog(p.id, sizeof log, nullptr, log);
    error = std::string("shader link failed: ") + log;
    gl::DeleteProgram(p.id);
    p.id = 0;
    return false;
  }
  // Locations are fixed by the link, so they are looked up once here instead of for each draw.
  auto loc = [&](const char* name) { return gl::GetUniformLocation(p.id, name); };
  p.viewProj = loc("u_viewProj");
  p.materialColor = loc("u_materialColor");
  p.uvTransform = loc("u_uvTransform");
  p.texture = loc("u_texture");
  p.lit = loc("u_lit");
  p.toLight = loc("u_toLight");
  p.lightColor = loc("u_lightColor");
  p.ambient = loc("u_ambient");
  p.tint = loc("u_tint");
  return true;
}

struct GpuMesh {
  GLuint vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  int users = 0;  // GPU batches whose vertex arrays read these buffers
};

// The mesh is remembered by id because the InstanceBatch itself may be gone when CollectGarbage
// has to lower that mesh's user count. `capacity` counts instances, not bytes.
struct GpuBatch {
  GLuint vao = 0, instances = 0;
  std::uint32_t capacity = 0;
  std::uint64_t mesh = 0;
};

// The weak pointer lets the cache notice that a texture has died without keeping it alive.
struct GpuTexture {
  GLuint id = 0;
  std::uint64_t version = 0;
  std::weak_ptr<Texture> source;
};

// Alpha has its own factors so that the target's coverage stays right: drawing 0.5 over 1.0 gives
// 0.5 + 1.0 * 0.5 = 1.0, where the colour factors would give 0.75. Additive drawing leaves the
// target's alpha as it was.
void SetBlend(BlendMode mode) {
  switch (mode) {
    case BlendMode::Opaque: gl::Disable(GL_BLEND); break;
    case BlendMode::Alpha:
      gl::Enable(GL_BLEND);
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    case BlendMode::Additive:
      gl::Enable(GL_BLEND);
      gl::BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      break;
  }
}

}  // namespace

struct GlRenderer::State {
  Program mesh, stream;
  GLuint whiteTexture = 0;
  GLuint streamVao = 0, streamVbo = 0, streamIbo = 0;
  std::unordered_map<std::uint64_t, GpuMesh> meshes;
  std::unordered_map<std::uint64_t, GpuBatch> batches;
  std::unordered_map<std::uint64_t, GpuTexture> textures;
  InstanceUploadPlanner planner;
  FramePlan plan;
  RenderStats stats;
  std::uint64_t frame = 0;
  int width = 0, height = 0;
  bool haveFrame = false;
  std::string description;

  GLuint TextureFor(const TexturePtr& t);
  GpuMesh& MeshFor(const MeshPtr& m);
  GpuBatch& BatchFor(InstanceBatch& b);
  void DrawBatches(const std::vector<InstanceBatch*>& list, bool transparent);
  void DrawStream(const StreamGeometry& g, const Mat4& viewProj);
  void CollectGarbage();
  void ReleaseAll();
};

// Returns the GL name to sample, uploading first when the texture is new or its version has
// changed. The cached path does not bind anything, so callers bind the result themselves. A null
// or empty texture yields the white one, which leaves the material or vertex colour unchanged.
GLuint GlRenderer::State::TextureFor(const TexturePtr& t) {
  if (!t || t->GetImage().Empty()) return whiteTexture;
  GpuTexture& g = textures[t->Id()];
  if (g.id != 0 && g.version == t->Version()) return g.id;
  if (g.id == 0) gl::GenTextures(1, &g.id);
  g.version = t->Version();
  g.source = t;
  gl::BindTexture(GL_TEXTURE_2D, g.id);
  // Rows are tightly packed. Under GL's default alignment of 4, a one-byte-per-pixel row of width
  // 5 would be read as 8 bytes long and the picture would shear.
  gl::PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const Image& img = t->GetImage();
  if (t->Format() == TextureFormat::Alpha) {
    // The image holds four channels per pixel, so the alpha values are first gathered into a tight
    // one-byte array for the R8 store.
    std::vector<std::uint8_t> alpha(img.Pixels().size());
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = img.Pixels()[i].a;
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_R8, img.Width(), img.Height(), 0, GL_RED, GL_UNSIGNED_BYTE, alpha.data());
    // Sampled as white with the stored value as alpha.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  } else {
    gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.Width(), img.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                   img.Pixels().data());
  }
  GLint wrap = t->Wrap() == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  bool nearest = t->Filter() == TextureFilter::Nearest;
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  if (t->Mipmaps()) {
    gl::GenerateMipmap(GL_TEXTURE_2D);
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // GL's default minifying filter expects a mipmap chain; without one a larger texture counts as
    // incomplete and samples as black, so this has to be set here too.
    gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
  }
  return g.id;
}

// Uploads once per mesh id; later calls return the same buffers. The reference stays valid while
// other meshes are added, since unordered_map does not move its elements when it grows.
GpuMesh& GlRenderer::State::MeshFor(const MeshPtr& m) {
  GpuMesh& g = meshes[m->Id()];
  if (g.vbo != 0) return g;
  gl::GenBuffers(1, &g.vbo);
  gl::GenBuffers(1, &g.ibo);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.vbo);
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->Vertices().size() * sizeof(MeshVertex)),
                 m->Vertices().data(), GL_STATIC_DRAW);
  // The index buffer binding belongs to the bound vertex array, so an upload here while another
  // batch's array is bound would redirect that array. BatchFor therefore calls this before binding
  // its own.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->Indices().size() * sizeof(std::uint32_t)),
                 m->Indices().data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(m->Indices().size());
  return g;
}

// Builds the vertex array that joins a mesh's buffers with this batch's instance buffer. The
// instance buffer has no storage yet: capacity 0 makes the first upload step in Render allocate
// it.
GpuBatch& GlRenderer::State::BatchFor(InstanceBatch& b) {
  GpuBatch& g = batches[b.Id()];
  if (g.vao != 0) return g;
  GpuMesh& m = MeshFor(b.GetMesh());
  // Counted once per batch, when its vertex array is made; CollectGarbage takes it back when the
  // batch goes.
  ++m.users;
  g.mesh = b.GetMesh()->Id();
  gl::GenVertexArrays(1, &g.vao);
  gl::GenBuffers(1, &g.instances);
  gl::BindVertexArray(g.vao);
  // VertexAttribPointer records whichever array buffer is bound at that moment, so the mesh's
  // buffer must be bound for attributes 0 to 2 and the instance buffer for those after them.
  gl::BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  // Stored in the vertex array itself, which is why drawing needs no further index buffer bind.
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl::BindBuffer(GL_ARRAY_BUFFER, g.instances);
  const auto istride = static_cast<GLsizei>(sizeof(InstanceGpu));
  // The three matrix rows take locations 3 to 5, each 4 floats or 16 bytes after the last, so row
  // 2 starts 32 bytes into `rows`. A divisor of 1 steps the attribute once per instance instead of
  // once per vertex.
  for (GLuint i = 0; i < 3; ++i) {
    gl::EnableVertexAttribArray(3 + i);
    gl::VertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, istride,
                            reinterpret_cast<void*>(offsetof(InstanceGpu, rows) + i * 4 * sizeof(float)));
    gl::VertexAttribDivisor(3 + i, 1);
  }
  gl::EnableVertexAttribArray(7);
  // Normalised, so a byte of 255 reaches the shader as 1.0.
  gl::VertexAttribPointer(7, 4, GL_UNSIGNED_BYTE, GL_TRUE, istride, reinterpret_cast<void*>(offsetof(InstanceGpu, color)));
  gl::VertexAttribDivisor(7, 1);
  gl::EnableVertexAttribArray(8);
  // Not normalised, unlike the colour: a flag of 1 must arrive as 1.0 to pass the shader's 0.5
  // test, while normalising would make it about 0.004.
  gl::VertexAttribPointer(8, 1, GL_UNSIGNED_BYTE, GL_FALSE, istride, reinterpret_cast<void*>(offsetof(InstanceGpu, ownColor)));
  gl::VertexAttribDivisor(8, 1);
  gl::BindVertexArray(0);
  return g;
}

// Draws the list in the order given, with one instanced call per batch. Render must have set the
// light colour and ambient uniforms beforehand. An empty list returns before any GL state is
// touched, so later passes cannot rely on the state set here.
void GlRenderer::State::DrawBatches(const std::vector<InstanceBatch*>& list, bool transparent) {
  if (list.empty()) return;
  gl::UseProgram(mesh.id);
  gl::UniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, plan.viewProjection.m);
  gl::Uniform1i(mesh.texture, 0);
  gl::Uniform3f(mesh.toLight, plan.toLight.x, plan.toLight.y, plan.toLight.z);
  gl::Enable(GL_DEPTH_TEST);
  // Transparent batches are tested against depth but do not write it, so they do not hide what is
  // drawn behind them later.
  gl::DepthMask(transparent ? GL_FALSE : GL_TRUE);
  gl::Enable(GL_CULL_FACE);
  for (InstanceBatch* b : list) {
    const Material& mat = *b->GetMaterial();
    GpuBatch& g = BatchFor(*b);
    GpuMesh& m = MeshFor(b->GetMesh());
    // The list decides, not the material alone: an opaque blend mode in the transparent list is
    // drawn as alpha, and the opaque list never blends.
    SetBlend(transparent ? (mat.Blend() == BlendMode::Opaque ? BlendMode::Alpha : mat.Blend()) : BlendMode::Opaque);
    Color c = mat.MainColor();
    gl::Uniform4f(mesh.materialColor, c.r, c.g, c.b, c.a);
    Vec2 s = mat.MainTextureScale(), o = mat.MainTextureOffset();
    gl::Uniform4f(mesh.uvTransform, s.x, s.y, o.x, o.y);
    gl::Uniform1i(mesh.lit, mat.GetShading() == Shading::Lit ? 1 : 0);
    gl::ActiveTexture(GL_TEXTURE0);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(mat.MainTexture()));
    gl::BindVertexArray(g.vao);
    gl::DrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(b->Count()));
    ++stats.drawCalls;
  }
  // Put back because the depth mask also governs clearing, and because the streamed geometry drawn
  // next is two-sided.
  gl::DepthMask(GL_TRUE);
  gl::Disable(GL_CULL_FACE);
}

// Uploads the geometry whole and then draws it batch by batch. Depth testing and depth writing are
// left as the caller set them, which is how effects and overlay share this code.
void GlRenderer::State::DrawStream(const StreamGeometry& geo, const Mat4& viewProj) {
  if (geo.Empty()) return;
  gl::UseProgram(stream.id);
  gl::UniformMatrix4fv(stream.viewProj, 1, GL_FALSE, viewProj.m);
  gl::Uniform1i(stream.texture, 0);
  gl::BindVertexArray(streamVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, streamVbo);
  // A fresh store each time lets the driver keep drawing from the old one meanwhile.
  gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.Vertices().size() * sizeof(StreamVertex)),
                 geo.Vertices().data(), GL_STREAM_DRAW);
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo);
  gl::BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(geo.Indices().size() * sizeof(std::uint32_t)),
                 geo.Indices().data(), GL_STREAM_DRAW);
  gl::ActiveTexture(GL_TEXTURE0);
  for (const StreamBatch& b : geo.Batches()) {
    // Streamed geometry always blends, so an opaque mode is treated as alpha.
    SetBlend(b.blend == BlendMode::Opaque ? BlendMode::Alpha : b.blend);
    gl::Uniform4f(stream.uvTransform, b.uvScale.x, b.uvScale.y, b.uvOffset.x, b.uvOffset.y);
    gl::Uniform4f(stream.tint, b.tint.r, b.tint.g, b.tint.b, b.tint.a);
    gl::BindTexture(GL_TEXTURE_2D, TextureFor(b.texture));
    // Set for each batch, on or off, so that one batch's clip rectangle does not carry over to the
    // next.
    if (b.clip) {
      gl::Enable(GL_SCISSOR_TEST);
      gl::Scissor(b.clip->x, b.clip->y, b.clip->width, b.clip->height);
    } else {
      gl::Disable(GL_SCISSOR_TEST);
    }
    // With an index buffer bound, the pointer argument is a byte offset: firstIndex 6 gives 24.
    gl::DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>(static_cast<std::uintptr_t>(b.firstIndex) * sizeof(std::uint32_t)));
    ++stats.drawCalls;
  }
  // Left on, the last clip rectangle would also limit later drawing.
  gl::Disable(GL_SCISSOR_TEST);
}

// Runs after the frame's draws, using the list of gone batches that the plan built.
void GlRenderer::State::CollectGarbage() {
  for (std::uint64_t id : plan.goneBatches) {
    auto it = batches.find(id);
    // A batch that was never uploaded or drawn has no GPU side to free.
    if (it == batches.end()) continue;
    gl::DeleteVertexArrays(1, &it->second.vao);
    gl::DeleteBuffers(1, &it->second.instances);
    // A mesh's buffers go with the last batch that drew it.
    auto m = meshes.find(it->second.mesh);
    // With two batches on one mesh, the first to go takes users from 2 to 1 and the buffers stay;
    // the second takes it to 0 and they are deleted.
    if (m != meshes.end() && --m->second.users <= 0) {
      gl::DeleteBuffers(1, &m->second.vbo);
      gl::DeleteBuffers(1, &m->second.ibo);
      meshes.erase(m);
    }
    batches.erase(it);
  }
  // Textures whose picture is gone.
  for (auto it = textures.begin(); it != textures.end();) {
    if (it->second.source.expired()) {
      gl::DeleteTextures(1, &it->second.id);
      it = textures.erase(it);
    } else {
      ++it;
    }
  }
}

// Also runs for a renderer whose setup stopped halfway, so objects that were never made still have
// the name 0 and are skipped. The GL objects are deleted in the context that is current at this
// moment.
void GlRenderer::State::ReleaseAll() {
  if (!gl::Loaded()) return;
  for (auto& [id, b] : batches) {
    gl::DeleteVertexArrays(1, &b.vao);
    gl::DeleteBuffers(1, &b.instances);
  }
  for (auto& [id, m] : meshes) {
    gl::DeleteBuffers(1, &m.vbo);
    gl::DeleteBuffers(1, &m.ibo);
  }
  for (auto& [id, t] : textures) gl::DeleteTextures(1, &t.id);
  if (whiteTexture) gl::DeleteTextures(1, &whiteTexture);
  if (streamVao) gl::DeleteVertexArrays(1, &streamVao);
  if (streamVbo) gl::DeleteBuffers(1, &streamVbo);
  if (streamIbo) gl::DeleteBuffers(1, &streamIbo);
  if (mesh.id) gl::DeleteProgram(mesh.id);
  if (stream.id) gl::DeleteProgram(stream.id);
}

GlRenderer::GlRenderer() : state_(std::make_unique<State>()) {}

GlRenderer::~GlRenderer() { state_->ReleaseAll(); }

// Returns null with the reason in `error` on failure. Loading comes first because even the version
// query goes through a loaded pointer.
std::unique_ptr<GlRenderer> GlRenderer::Create(ProcLookup lookup, std::string& error) {
  std::string missing;
  if (!lookup || !gl::Load(lookup, missing)) {
    error = "OpenGL entry point missing: " + missing;
    return nullptr;
  }
  // The zeros matter: a context too old to know these queries leaves them unchanged and is then
  // refused as 0.0. Version 3.2 is refused as well, while 4.0 passes because the minor number
  // counts only for major 3.
  GLint major = 0, minor = 0;
  gl::GetIntegerv(GL_MAJOR_VERSION, &major);
  gl::GetIntegerv(GL_MINOR_VERSION, &minor);
  if (major < 3 || (major == 3 && minor < 3)) {
    error = "OpenGL 3.3 needed, the context has " + std::to_string(major) + "." + std::to_string(minor);
    return nullptr;
  }
  std::unique_ptr<GlRenderer> r(new GlRenderer());
  State& s = *r->state_;
  // If the second program fails, leaving the function destroys `r`, and its destructor frees the
  // first.
  if (!BuildProgram(kMeshVertex, kMeshFragment, s.mesh, error) ||
      !BuildProgram(kStreamVertex, kStreamFragment, s.stream, error))
    return nullptr;
  auto str = [](GLenum e) {
    const GLubyte* v = gl::GetString(e);
    return v ? std::string(reinterpret_cast<const char*>(v)) : std::string("?");
  };
  s.description = str(GL_VERSION) + " | " + str(GL_RENDERER);

  const std::uint8_t white[4] = {255, 255, 255, 255};
  gl::GenTextures(1, &s.whiteTexture);
  gl::BindTexture(GL_TEXTURE_2D, s.whiteTexture);
  gl::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The attribute layout is recorded once. DrawStream later refills these same buffer names, so
  // the vertex array stays valid even though the storage is new each time.
  gl::GenVertexArrays(1, &s.streamVao);
  gl::GenBuffers(1, &s.streamVbo);
  gl::GenBuffers(1, &s.streamIbo);
  gl::BindVertexArray(s.streamVao);
  gl::BindBuffer(GL_ARRAY_BUFFER, s.streamVbo);
  const auto stride = static_cast<GLsizei>(sizeof(StreamVertex));
  gl::EnableVertexAttribArray(0);
  gl::VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StreamVertex, position)));
  gl::EnableVertexAttribArray(1);
  gl::VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
  gl::EnableVertexAttribArray(2);
  gl::VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(StreamVertex, color)));
  gl::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.streamIbo);
  gl::BindVertexArray(0);

  // Triangles wind with their outward side's cross product; the view's z flip (our cameras
  // look along +z) turns that into clockwise on screen.
  gl::FrontFace(GL_CW);
  gl::CullFace(GL_BACK);
  // A fragment at exactly the stored depth passes, so a later draw of the same surface shows over
  // the earlier one.
  gl::DepthFunc(GL_LEQUAL);
  if (GLenum e = gl::GetError(); e != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
    return nullptr;
  }
  return r;
}

// The steps depend on their order: the plan decides the uploads and lists, the uploads must
// precede the draws that read them, and opaque batches must fill the depth buffer before anything
// blended is tested against it.
void GlRenderer::Render(RenderWorld& world, const CameraView& camera, const DrawList2D* ui, int width, int height) {
  State& s = *state_;
  ++s.frame;
  // A zero-sized window is treated as 1 by 1, so the plan never sees an empty frame.
  s.width = std::max(width, 1);
  s.height = std::max(height, 1);
  s.plan.Build(world, camera, s.width, s.height, s.planner);
  RenderStats counted = CountFrame(s.plan, ui);
  // Draw calls start at zero here and are counted by DrawBatches and DrawStream as they are
  // issued; the other figures come from the plan.
  s.stats = RenderStats{};
  s.stats.instancedDraws = counted.instancedDraws;
  s.stats.instancesDrawn = counted.instancesDrawn;
  s.stats.triangles = counted.triangles;
  s.stats.streamVertices = counted.streamVertices;
  s.stats.instanceBytesUploaded = counted.instanceBytesUploaded;

  // Instance uploads: a larger store when a batch outgrew its buffer, else the changed runs.
  for (const UploadStep& u : s.plan.uploads) {
    GpuBatch& g = s.BatchFor(*u.batch);
    gl::BindBuffer(GL_ARRAY_BUFFER, g.instances);
    // The second test catches a GPU buffer that is smaller than the plan assumes, such as a new
    // one with capacity 0. Allocating discards the old contents, so the runs of the same step must
    // cover the slots that will be drawn.
    if (u.reallocate || g.capacity < u.capacity) {
      g.capacity = u.capacity;
      gl::BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(static_cast<size_t>(g.capacity) * sizeof(InstanceGpu)),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    // Runs are counted in slots: first 10 and count 3 rewrite slots 10 to 12 and leave the rest
    // alone.
    for (const SlotRange& r : u.runs)
      gl::BufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(static_cast<size_t>(r.first) * sizeof(InstanceGpu)),
                        static_cast<GLsizeiptr>(static_cast<size_t>(r.count) * sizeof(InstanceGpu)),
                        u.batch->Data() + r.first);
  }

  gl::Viewport(0, 0, s.width, s.height);
  // Clearing obeys both the scissor rectangle and the depth mask, so these must be reset before
  // the Clear below.
  gl::Disable(GL_SCISSOR_TEST);
  gl::DepthMask(GL_TRUE);
  gl::ClearColor(camera.background.r, camera.background.g, camera.background.b, 1);
  gl::ClearDepth(1.0);
  // Depth is cleared every frame; without clearColor the colours already in the framebuffer stay
  // under the new drawing.
  gl::Clear((camera.clearColor ? GL_COLOR_BUFFER_BIT : 0) | GL_DEPTH_BUFFER_BIT);

  const DirectionalLight& light = world.Light();
  // Uniform calls write to the program in use and the values stay with it, so setting the light
  // once serves both batch lists.
  gl::UseProgram(s.mesh.id);
  gl::Uniform3f(s.mesh.lightColor, light.color.r * light.intensity, light.color.g * light.intensity,
                light.color.b * light.intensity);
  gl::Uniform3f(s.mesh.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
  s.DrawBatches(s.plan.opaque, false);
  s.DrawBatches(s.plan.transparent, true);

  // Ribbons and particles: depth-tested against the scene, not writing depth, two-sided.
  gl::Enable(GL_DEPTH_TEST);
  gl::DepthMask(GL_FALSE);
  s.DrawStream(s.plan.effects, s.plan.viewProjection);
  gl::DepthMask(GL_TRUE);

  if (ui) {
    gl::Disable(GL_DEPTH_TEST);
    // One unit is one pixel: in a frame 800 wide, x = 400 lands in the middle.
    Mat4 ortho = Mat4::Ortho(0, static_cast<float>(s.width), 0, static_cast<float>(s.height), -1, 1);
    s.DrawStream(ui->Geometry(), ortho);
  }
  gl::Disable(GL_BLEND);
  // Unbound so that buffer binds made outside a draw do not alter the last batch's vertex array.
  gl::BindVertexArray(0);
  s.CollectGarbage();
  s.haveFrame = true;
  // An error is only logged; the frame still counts as rendered.
  if (GLenum e = gl::GetError(); e != GL_NO_ERROR) Log::Error("render: OpenGL error " + std::to_string(e));
}

const RenderStats& GlRenderer::Stats() const { return state_->stats; }

// Reads back an area of the size last given to Render, so the framebuffer must still hold that
// frame. `out` changes only on success. GL delivers the bottom row first.
bool GlRenderer::ReadPixels(Image& out, std::string& error) {
  State& s = *state_;
  if (!s.haveFrame) {
    error = "nothing has been rendered yet";
    return false;
  }
  Image img(s.width, s.height);
  gl::PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl::ReadPixels(0, 0, s.width, s.height, GL_RGBA, GL_UNSIGNED_BYTE, img.Pixels().data());
  if (GLenum e = gl::GetError(); e != GL_NO_ERROR) {
    error = "reading pixels failed with OpenGL error " + std::to_string(e);
    return false;
  }
  // The picture is what was drawn; the framebuffer's own alpha means nothing to a viewer.
  for (Rgba8& p : img.Pixels()) p.a = 255;
  out = std::move(img);
  return true;
}

// Blocks until the GPU has completed the commands issued so far.
void GlRenderer::Finish() { gl::Finish(); }

const std::string& GlRenderer::Description() const { return state_->description; }

}  // namespace engine::render
