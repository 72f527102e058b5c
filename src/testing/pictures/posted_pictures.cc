/*
 * Builds test JPEGs that mimic how QR invitations are posted: a photo of a screen, a coloured
 * poster or a chat screenshot, each with a code or with a photo tile where the code would be.
 * posted() picks the kind from the last digit of the number, and the chosen maker draws its scene,
 * degrades it and returns the kind, the encoded data (empty without a code) and the JPEG. Each
 * maker seeds one mt19937 and passes it by reference through its helpers, so a number always
 * replays the same sequence of draws. Adding, removing or reordering a draw therefore changes
 * everything drawn after it.
 */
#include "testing/pictures/posted_pictures.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include "testing/pictures/distorted_pictures.h"
#include "testing/pictures/picture_drawing.h"
#include "testing/pictures/picture_effects.h"

namespace tieba::testing {

namespace {

// --- Phone photographs of a screen -----------------------------------------

// Screen pixels → photo pixels, as a 3 × 3 matrix on homogeneous points.
struct Projective {
  // Row by row: the first two rows give the numerators of x and y, the third their shared
  // denominator. Scaling all nine entries by one factor leaves the mapping unchanged.
  double m[9];
  void apply(double x, double y, double& out_x, double& out_y) const {
    // Dividing by the third homogeneous coordinate is what makes farther parts of the plane
    // smaller. It must not be zero at the point asked for.
    const double w = 1 / (m[6] * x + m[7] * y + m[8]);
    out_x = (m[0] * x + m[1] * y + m[2]) * w;
    out_y = (m[3] * x + m[4] * y + m[5]) * w;
  }
  Projective inverse() const {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7],
                 i = m[8];
    // The inverse is the adjugate over the determinant, so the matrix must not be singular.
    const double det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    return {{(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det,
             (f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det,
             (d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det}};
  }
};

struct Camera {
  int width = 0, height = 0;
  double tilt_x = 0, tilt_y = 0, roll = 0;  // degrees
  double pixels_per_screen_pixel = 1;
  double offset_x = 0, offset_y = 0;  // of the code's centre from the photo's, in pixels
};

// The screen lies in a plane turned about its x axis, then its y axis, then
// the view axis, at the distance where a screen pixel at the code's centre
// (screen_x, screen_y) spans the given number of photo pixels.
Projective screen_to_photo(const Camera& camera, double screen_x, double screen_y) {
  // A screen point (x, y) becomes x·r1 + y·r2 + column in camera space and is then projected. The
  // result runs from screen to photo; screen_photo inverts it to look up what each photo pixel
  // sees.
  double sa, ca, sb, cb, sg, cg;
  sine_cosine(camera.tilt_x, sa, ca);
  sine_cosine(camera.tilt_y, sb, cb);
  sine_cosine(camera.roll, sg, cg);
  // Columns of Rz·Ry·Rx for the screen's x and y axes.
  const double r1[3] = {cg * cb, sg * cb, -sb};
  const double ry[3] = {sb * sa, ca, cb * sa};  // Ry·Rx·(0, 1, 0)
  const double r2[3] = {cg * ry[0] - sg * ry[1], sg * ry[0] + cg * ry[1], ry[2]};
  // The focal length is in photo pixels: 720 for a longer side of 960, a view of about 67 degrees
  // along that side.
  const double focal = 0.75 * std::max(camera.width, camera.height);
  // An untilted screen pixel spans focal / distance photo pixels, so a focal length of 720 and a
  // scale of 2 put the screen at distance 360.
  const double distance = focal / camera.pixels_per_screen_pixel;
  // Multiplying by distance / focal undoes the projection, so the code's centre lands exactly
  // offset_x and offset_y pixels from the photo's centre, whatever the tilt.
  const double t[3] = {camera.offset_x * distance / focal, camera.offset_y * distance / focal,
                       distance};
  double column[3];
  // Shifts the origin from the screen's corner to the code's centre: putting (screen_x, screen_y)
  // into x·r1 + y·r2 + column leaves just t. The turns therefore pivot about the code.
  for (int k = 0; k < 3; ++k) column[k] = t[k] - screen_x * r1[k] - screen_y * r2[k];
  const double cx = camera.width / 2.0, cy = camera.height / 2.0;
  return {{focal * r1[0] + cx * r1[2], focal * r2[0] + cx * r2[2],
           focal * column[0] + cx * column[2], focal * r1[1] + cy * r1[2],
           focal * r2[1] + cy * r2[2], focal * column[1] + cy * column[2], r1[2], r2[2],
           column[2]}};
}

// The flat page before it is photographed. The centre is in pixels of content and is the point the
// camera is aimed at, also when a picture takes the code's place.
struct Screen {
  Picture content;
  double code_x = 0, code_y = 0;  // the code's centre
};

// An app page: a bar, a title, the code (or a picture) and lines of text.
Screen screen_page(const std::string& data, int width, int height, double module,
                   std::mt19937& random) {
  Screen screen;
  const Colour paper = mixed({250, 250, 250}, random_colour(random), 0.08);
  screen.content = blank_picture(width, height);
  fill(screen.content, 0, 0, width, height, paper);
  const int bar = height / 14;
  fill(screen.content, 0, 0, width, bar, random_colour(random, 20, 140));
  text_line(screen.content, width / 3, bar / 4, width / 3, bar / 2, {245, 245, 245}, random);
  // The 8 is the quiet zone, four modules on either side. Without data the square is 0.6 of the
  // page's width and module is not used.
  const double side = data.empty() ? width * 0.6 : module * (encode_qr(data)->width + 8);
  screen.code_x = width / 2.0;
  // The centre sits at 0.42 of the height unless a large square would then crowd the bar. On a
  // 1280 × 800 page with a 768-pixel picture the bar is 57 high, and 57 + 384 + 64 = 505 wins over
  // 336.
  screen.code_y = std::max(bar + side / 2 + height * 0.08, height * 0.42);
  const int top = int(screen.code_y - side / 2), left = int(screen.code_x - side / 2);
  text_line(screen.content, left, top - height / 20, int(side), height / 40, {40, 40, 40}, random);
  if (data.empty()) {
    paste(screen.content, photo_tile(int(side), int(side), random()), left, top);
  } else {
    const CodeFace face(data, random() % 2 == 0, {15, 15, 15}, {252, 252, 252}, random);
    draw_face(screen.content, face, left, top, side, 1);  // as a screen shows a picture
  }
  // Text goes on below the square for as long as a whole line still fits on the page; if the
  // square reaches too far down, there is none.
  for (int y = top + int(side) + height / 30; y + height / 40 < height; y += height / 22) {
    text_line(screen.content, width / 12, y, width * 5 / 6, height / 40, {90, 90, 90}, random);
  }
  return screen;
}

// What one of the 2 × 2 samples of a photo pixel sees of a lit screen pixel: its three stripes
// of red, green and blue, and the dark lines between pixels.
Colour screen_light(const Picture& content, double x, double y, double stripes, double gaps) {
  // Truncation equals floor only for non-negative input, and the pixel read below has no bounds
  // check. The caller must pass a point inside content.
  const int ix = int(x), iy = int(y);  // both at least 0
  const double fx = x - ix, fy = y - iy;
  const std::uint8_t* p = content.rgba.data() + (std::size_t(iy) * content.width + ix) * 4;
  const double third = fx * 3;
  // The min keeps the index at 2 should fx * 3 round up to 3 at the right edge of a pixel.
  const int stripe = std::min(2, int(third));
  const double within = third - stripe;
  const bool gap = fy < 0.1 || fy > 0.9 || within < 0.1 || within > 0.9;
  Colour light;
  for (int c = 0; c < 3; ++c) {
    // The stripe factors of a channel add up to 3 across a pixel, so its mean brightness is kept
    // before the gaps darken it: with stripes at 0.3 they are 1.6, 0.7 and 0.7. A single value may
    // exceed 255, which Colour can hold as it stores doubles.
    light[c] = p[c] * (c == stripe ? 1 + 2 * stripes : 1 - stripes) * (gap ? 1 - gaps : 1);
  }
  return light;
}

// Glare: a bright patch that washes out what lies under it.
void add_glare(Picture& picture, double centre_x, double centre_y, double radius, double strength) {
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const double dx = x - centre_x, dy = y - centre_y;
      const double q = 1 + (dx * dx + dy * dy) / (radius * radius);
      // The share is the full strength at the centre and a quarter of it one radius away: 0.8
      // falls to 0.2. It has no hard edge, so every pixel is visited.
      const double share = strength / (q * q);
      std::uint8_t* p = at(picture, x, y);
      paint(
          picture, x, y,
          {p[0] + share * (255 - p[0]), p[1] + share * (255 - p[1]), p[2] + share * (255 - p[2])});
    }
  }
}

// The camera moving by `length` pixels in the direction `degrees` while the
// shutter is open.
void motion_blur(Picture& picture, double length, double degrees) {
  double sine, cosine;
  sine_cosine(degrees, sine, cosine);
  // At least two taps, or the division by taps - 1 below would be by zero. A length of 4.2 gives 6
  // taps, 0.84 pixels apart, from -2.1 to +2.1 around the pixel.
  const int taps = std::max(2, int(std::ceil(length)) + 1);
  // Taps read from a copy, since pixels already blurred would otherwise feed into their
  // neighbours.
  const Picture before = picture;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      Colour sum{};
      for (int k = 0; k < taps; ++k) {
        const double along = length * k / (taps - 1) - length / 2;
        // Taps beyond the edge repeat the border pixel, so the borders do not darken.
        const int sx = std::clamp(int(std::floor(x + along * cosine + 0.5)), 0, picture.width - 1);
        const int sy = std::clamp(int(std::floor(y + along * sine + 0.5)), 0, picture.height - 1);
        const std::uint8_t* p = before.rgba.data() + (std::size_t(sy) * before.width + sx) * 4;
        for (int c = 0; c < 3; ++c) sum[c] += double(p[c]) / taps;
      }
      paint(picture, x, y, {sum[0] + 0.5, sum[1] + 0.5, sum[2] + 0.5});
    }
  }
}

// Works backwards from the photo: each photo pixel is mapped onto the screen plane and takes the
// colour of the screen, its bezel or the room. Glare, blur, shake, grain and JPEG follow in the
// order a camera would add them.
PostedPicture screen_photo(unsigned seed, bool with_code) {
  // Each maker has its own seed bases with and without a code, 10000 apart, so numbers below 10000
  // never share a sequence between makers or between the two cases.
  std::mt19937 random(with_code ? 20000 + seed : 30000 + seed);
  auto draw = [&](double low, double high) { return between(random, low, high); };
  // An empty string is the sign for no code; screen_page goes by it, and it is returned as the
  // picture's data.
  const std::string data = with_code ? invitation_text(random) : "";
  const bool landscape = random() % 4 == 0, monitor = random() % 2 == 0;
  Camera camera;
  camera.width = landscape ? 960 : 720;
  camera.height = landscape ? 720 : 960;
  const int screen_width = monitor ? 1280 : 720, screen_height = monitor ? 800 : 1280;
  // Without a code the module count still sets the zoom below, so a fixed 41 is used.
  const int modules = with_code ? encode_qr(data)->width + 8 : 41;
  // On a phone the code with its quiet zone fills 0.5 to 0.8 of the screen's width; on a monitor
  // the module size is drawn directly.
  const double module = monitor ? draw(3, 9) : draw(0.5, 0.8) * screen_width / modules;
  const double photo_module = draw(3.5, 10);
  // The square root favours strong tilts: a draw of 0.25 gives 17.5 degrees rather than 8.75. The
  // direction splits the tilt between the two axes, so their squares add up to tilt² and both
  // cannot reach 35 at once.
  const double tilt = 35 * std::sqrt(draw(0, 1)), direction = draw(-180, 180);
  double sine, cosine;
  sine_cosine(direction, sine, cosine);
  camera.tilt_x = tilt * cosine;
  camera.tilt_y = tilt * sine;
  camera.roll = draw(-15, 15);
  // The zoom follows from the module size wanted in the photo: a 9-pixel screen module shown at
  // 4.5 photo pixels gives 0.5.
  camera.pixels_per_screen_pixel = photo_module / module;
  camera.offset_x = draw(-0.12, 0.12) * camera.width;
  camera.offset_y = draw(-0.12, 0.12) * camera.height;
  const Screen screen = screen_page(data, screen_width, screen_height, module, random);
  const Projective to_screen = screen_to_photo(camera, screen.code_x, screen.code_y).inverse();
  const double exposure = draw(0.65, 0.9), ambient = draw(8, 25);
  const double stripes = draw(0.15, 0.45), gaps = draw(0.3, 0.7);
  const Colour bezel = random_colour(random, 10, 35);
  const int rim = monitor ? 25 : 40;
  // The room behind, out of focus: made at half the size.
  Picture photo = resized(photo_tile(camera.width / 2, camera.height / 2, unsigned(random())),
                          camera.width, camera.height);
  // A photo pixel whose centre lies this far beyond the rim sees only the room.
  const double reach = rim + 4 / camera.pixels_per_screen_pixel + 2;
  for (int y = 0; y < camera.height; ++y) {
    for (int x = 0; x < camera.width; ++x) {
      double cx, cy;
      to_screen.apply(x + 0.5, y + 0.5, cx, cy);
      // Skipped pixels keep the room already in photo, which saves their four samples.
      if (cx < -reach || cy < -reach || cx > screen_width + reach || cy > screen_height + reach) {
        continue;
      }
      // Read before paint overwrites the pixel, as samples that miss the screen and its rim still
      // need the room's colour.
      const Colour room = pixel_colour(photo, x, y);
      Colour sum{};
      for (int s = 0; s < 4; ++s) {
        double sx, sy;
        // The samples lie at 0.25 and 0.75 along each axis: s = 3 is (0.75, 0.75). Averaging them
        // softens edges but leaves some moiré from the stripes and gaps.
        to_screen.apply(x + 0.25 + (s % 2) * 0.5, y + 0.25 + (s / 2) * 0.5, sx, sy);
        Colour seen = room;
        // These bounds are what screen_light relies on for its unchecked pixel access.
        if (sx >= 0 && sy >= 0 && sx < screen_width && sy < screen_height) {
          seen = screen_light(screen.content, sx, sy, stripes, gaps);
          // Ambient light lifts black and exposure lowers white: at 0.8 and 10, a plain 0 becomes
          // 10 and a plain 255 becomes 214.
          for (double& c : seen) c = c * exposure + ambient;
        } else if (sx >= -rim && sy >= -rim && sx < screen_width + rim &&
                   sy < screen_height + rim) {
          seen = bezel;
        }
        for (int c = 0; c < 3; ++c) sum[c] += seen[c] / 4;
      }
      paint(photo, x, y, sum);
    }
  }
  if (random() % 5 < 3) {
    const double cx = camera.width / 2.0 + camera.offset_x + draw(-0.25, 0.25) * camera.width;
    const double cy = camera.height / 2.0 + camera.offset_y + draw(-0.25, 0.25) * camera.height;
    const double radius = draw(0.12, 0.35) * camera.width;
    add_glare(photo, cx, cy, radius, draw(0.3, 0.85));
  }
  // The blur grows with the module size, so small codes are not wiped out, and is capped: modules
  // of 10 pixels at 0.32 would give 3.2 but get 2.6.
  blur(photo, std::min(2.6, draw(0.1, 0.32) * photo_module));
  if (random() % 5 < 2) {
    const double length = draw(1, 1.1 * photo_module);
    motion_blur(photo, length, draw(-180, 180));
  }
  // Grain comes after both blurs, which would otherwise smooth it away.
  add_grain(photo, random, 5 + int(random() % 12));
  std::string jpeg = encode_jpeg(photo, 75 + int(random() % 18));
  // Three photos in four are also scaled down and compressed a second time, as on reposting. A 720
  // × 960 photo at width 580 becomes 773 high.
  if (random() % 4 != 0) {
    const int width = landscape ? 720 : (random() % 2 ? 580 : 640);
    const Picture shown =
        resized(decode_jpeg_rgb(jpeg), width, camera.height * width / camera.width);
    jpeg = encode_jpeg(shown, 55 + int(random() % 26));
  }
  return {PostedKind::screen_photo, data, std::move(jpeg)};
}

// --- Coloured posters ------------------------------------------------------

Picture poster_ground(int width, int height, std::mt19937& random) {
  const Colour top = random_colour(random, 60, 240), bottom = random_colour(random, 40, 220);
  Picture poster = blank_picture(width, height);
  for (int y = 0; y < height; ++y) {
    const Colour row = mixed(top, bottom, double(y) / height);
    for (int x = 0; x < width; ++x) paint(poster, x, y, row);
  }
  for (int n = 0; n < 5; ++n) {
    const double cx = between(random, 0, width), cy = between(random, 0, height);
    const double radius = between(random, 60, 300), share = between(random, 0.15, 0.4);
    const Colour tint = random_colour(random, 0, 255);
    // The box around the disc is cut to the poster, so discs may hang over its edges.
    for (int y = std::max(0, int(cy - radius)); y < std::min(height, int(cy + radius)); ++y) {
      for (int x = std::max(0, int(cx - radius)); x < std::min(width, int(cx + radius)); ++x) {
        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > radius * radius) continue;
        paint(poster, x, y, mixed(pixel_colour(poster, x, y), tint, share));
      }
    }
  }
  // The text colour is judged by the top of the gradient alone, as the text stays in the upper
  // part of the poster.
  const Colour title = luma(top) > 128 ? Colour{30, 20, 20} : Colour{250, 250, 245};
  for (int line = 0; line < 2; ++line) {
    text_line(poster, 60, 70 + line * 110, width - 120, 80, title, random);
  }
  for (int line = 0; line < 4; ++line) {
    text_line(poster, 80, 320 + line * 50, width - 160, 32, title, random);
  }
  return poster;
}

PostedPicture poster(unsigned seed, bool with_code) {
  std::mt19937 random(with_code ? 40000 + seed : 50000 + seed);
  const std::string data = with_code ? invitation_text(random) : "";
  const int width = 750, height = 1000 + int(random() % 334);
  Picture picture = poster_ground(width, height, random);
  const double side = between(random, 190, 330);
  const double left = random() % 2 ? (width - side) / 2 : width - side - between(random, 30, 90);
  // The text ends at y = 502, so a top of at least 560 keeps clear of it. The range cannot turn
  // over: the lowest height, 1000, with the largest side, 330, still leaves 560 to 630.
  const double top = between(random, std::max(560.0, height * 0.5), height - side - 40);
  if (!with_code) {
    paste(picture, photo_tile(int(side), int(side), random()), int(left), int(top));
  } else {
    const bool avatar = random() % 2 == 0;
    const Colour hue = random_colour(random, 20, 235);
    switch (random() % 3) {
      case 0: {  // a pale card, modules in a colour of the poster
        const Colour card = mixed({250, 250, 250}, hue, between(random, 0.05, 0.3));
        const Colour ink = random_colour(random, 20, 235);
        // The modules are set only 28 to 80 luma levels below the card, so contrast is low
        // whatever the ink's hue.
        const Colour dark = at_luma(ink, luma(card) - between(random, 28, 80));
        const int margin = int(side / 14);
        fill(picture, int(left) - margin, int(top) - margin, int(side) + 2 * margin,
             int(side) + 2 * margin, card);
        draw_face(picture, CodeFace(data, avatar, dark, card, random), left, top, side);
        break;
      }
      case 1: {  // no card: the dark modules darken the poster itself
        const CodeFace face(data, false, {0, 0, 0}, {255, 255, 255}, random);
        draw_face(picture, face, left, top, side, 3, between(random, 0.16, 0.4));
        break;
      }
      default: {  // light and dark modules both tinted, close in brightness
        const Colour light = at_luma(hue, between(random, 195, 235));
        // Light at 210 and a difference of 40 put dark at 170, so a threshold at mid-grey would
        // see both as light.
        const Colour dark = at_luma(hue, luma(light) - between(random, 24, 60));
        draw_face(picture, CodeFace(data, avatar, dark, light, random), left, top, side);
      }
    }
  }
  const std::string first = encode_jpeg(picture, 82 + int(random() % 14));
  // Every poster is scaled to 580 wide between two JPEG passes; a height of 1200 becomes 928.
  const Picture shown = resized(decode_jpeg_rgb(first), 580, height * 580 / width);
  return {PostedKind::poster, data, encode_jpeg(shown, 60 + int(random() % 26))};
}

// --- Chat screenshots ------------------------------------------------------

// The code as a chat shows a forwarded picture: drawn at its size, or drawn
// small, sent as JPEG and enlarged again.
Picture chat_code(const std::string& data, double side, std::mt19937& random) {
  const bool avatar = random() % 2 == 0;
  const CodeFace face(data, avatar, {0, 0, 0}, {255, 255, 255}, random);
  const int modules = face.width() + 8;
  if (random() % 5 < 2) {
    // Only 1.1 to 2 pixels a module, quiet zone included: a code 41 modules wide in all shrinks to
    // between 45 and 82 pixels. Enlarging cannot restore the detail that this and the JPEG pass
    // lose.
    const int small = int(between(random, 1.1, 2) * modules);
    Picture little = blank_picture(small, small);
    draw_face(little, face, 0, 0, small);
    const Picture sent = decode_jpeg_rgb(encode_jpeg(little, 45 + int(random() % 31)));
    return resized(sent, int(side), int(side));
  }
  Picture image = blank_picture(int(side), int(side));
  draw_face(image, face, 0, 0, side);
  return image;
}

PostedPicture chat(unsigned seed, bool with_code) {
  std::mt19937 random(with_code ? 60000 + seed : 70000 + seed);
  const std::string data = with_code ? invitation_text(random) : "";
  const int width = 1080, height = 1920;
  const bool dark = random() % 4 == 0;
  const Colour ground = dark ? Colour{17, 17, 17} : Colour{237, 237, 237};
  const Colour bar = dark ? Colour{25, 25, 25} : Colour{247, 247, 247};
  const Colour ink = dark ? Colour{215, 215, 215} : Colour{25, 25, 25};
  Picture picture = blank_picture(width, height);
  fill(picture, 0, 0, width, height, ground);
  fill(picture, 0, 0, width, 190, bar);
  text_line(picture, 380, 105, 320, 46, ink, random);
  fill(picture, 0, 1770, width, 150, bar);
  // The code, or the tile in its place, is one of the first three messages.
  const unsigned code_at = random() % 3;
  int y = 230;
  for (unsigned message = 0; y < 1600; ++message) {
    const bool mine = random() % 2 == 0;
    const Colour face = random_colour(random, 40, 220);
    // Both sides keep a 24-pixel margin: on the right the square runs from 946 to 1056 of 1080.
    fill(picture, mine ? width - 134 : 24, y, 110, 110, face);
    if (message == code_at) {
      const int code = 140 + int(random() % 121);
      // code measures the modules alone, so the quiet zone is added on top: 165 pixels for 33
      // modules are 5 a module, and side becomes 205.
      const double side = with_code ? code * (1 + 8.0 / encode_qr(data)->width) : code;
      const Picture image = with_code ? chat_code(data, side, random)
                                      : photo_tile(int(side), int(side * 1.3), random());
      // Aligned by its right edge at 920 or its left edge at 160, the picture stays 26 pixels from
      // the sender's square on either side.
      paste(picture, image, mine ? width - 160 - image.width : 160, y);
      y += image.height + 50;
      continue;
    }
    y += text_message(picture, y, mine, dark, ink, random) + 50;
  }
  std::string jpeg = encode_jpeg(picture, 80 + int(random() % 13));
  // The second JPEG pass keeps the full size, unlike the reposted photos and posters, so only
  // compression damage is added.
  if (random() % 5 < 3) jpeg = encode_jpeg(decode_jpeg_rgb(jpeg), 45 + int(random() % 36));
  return {PostedKind::chat, data, std::move(jpeg)};
}

// Out of every ten consecutive numbers four are screen photos, three posters and three chats. The
// whole number goes on as the seed: 25 is a poster, seeded with 40025 when it has a code.
PostedPicture posted(unsigned seed, bool with_code) {
  const unsigned tenth = seed % 10;
  if (tenth < 4) return screen_photo(seed, with_code);
  if (tenth < 7) return poster(seed, with_code);
  return chat(seed, with_code);
}

}  // namespace

// The same number given to posted_without_code yields the same kind of picture but a different
// scene, as the seed bases differ.
PostedPicture posted_invitation(unsigned seed) { return posted(seed, true); }

PostedPicture posted_without_code(unsigned index) { return posted(index, false); }

const char* kind_name(PostedKind kind) {
  switch (kind) {
    case PostedKind::screen_photo:
      return "screen photo";
    case PostedKind::poster:
      return "poster";
    case PostedKind::chat:
      return "chat screenshot";
  }
  // Reached only by a value outside the enumerators handled above. Without a default case,
  // compilers that check switches over enums can point out a kind added later.
  return "";
}

}  // namespace tieba::testing
