#include "mesh/connectivity.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "mesh/prefetch.h"
#include "mesh/progress_line.h"

namespace {

// How the edge and face slots of element a get their ids:
// - The rule: a slot takes the first equal record met in a search through the
//   slots of the smaller elements that share a vertex with a, in the order in
//   which they are met; with none, a new record.
// - Only an element that repeats a vertex id can make two records equal, so
//   the search runs only where the index holds two or more equal records.
// - Everywhere else the index finds the one equal record among those created
//   so far, kept in a block of their smallest vertex id.
// - An entry carries the record's other vertex ids, ascending: a lookup reads
//   no record, and the blocks of an element's vertices can be requested
//   before its lookups.
// - A vertex whose block fills up continues in blocks of its own at the end of
//   the array.
template <size_t IdCount>
class RecordIndex {
 public:
  using Key = std::array<int32_t, IdCount>;  // vertex ids, ascending

  explicit RecordIndex(size_t vertexCount) : blocks_(vertexCount) {}

  struct Match {
    int32_t oldest = NoId;
    int count = 0;
  };

  // The records equal to the key among those created before recordLimit: how
  // many, and the oldest. The records of the current element, which it never
  // matches, are those from recordLimit on.
  Match Find(const Key& key, int32_t recordLimit) const {
    Match match;
    for (int32_t b = key[0]; b != NoId; b = blocks_[static_cast<size_t>(b)].next) {
      const Block& block = blocks_[static_cast<size_t>(b)];
      for (int32_t e = 0; e < block.count; ++e) {
        const Entry& entry = block.entries[e];
        if (entry.id >= recordLimit || !SameRest(entry, key)) continue;
        if (match.count++ == 0 || entry.id < match.oldest) match.oldest = entry.id;
      }
    }
    return match;
  }

  void Add(int32_t recordId, const Key& key) {
    auto b = static_cast<size_t>(key[0]);
    while (blocks_[b].next != NoId) b = static_cast<size_t>(blocks_[b].next);
    if (blocks_[b].count == EntriesPerBlock) {
      const auto added = static_cast<int32_t>(blocks_.size());
      blocks_.emplace_back();
      blocks_[b].next = added;
      b = static_cast<size_t>(added);
    }
    Block& block = blocks_[b];
    Entry& entry = block.entries[block.count++];
    for (size_t i = 1; i < IdCount; ++i) entry.rest[i - 1] = key[i];
    entry.id = recordId;
  }

  // Starts loading the block of the records whose smallest vertex id is the given one.
  void PrefetchBlock(int32_t vertexId) const { PrefetchRecord(blocks_[static_cast<size_t>(vertexId)]); }

  // Some record with the key, or NoId; reads only what PrefetchBlock brought in
  // most of the time, to request that record before the search proper needs it.
  int32_t AnyRecord(const Key& key) const {
    const Block& block = blocks_[static_cast<size_t>(key[0])];
    for (int32_t e = 0; e < block.count; ++e)
      if (SameRest(block.entries[e], key)) return block.entries[e].id;
    return NoId;
  }

 private:
  struct Entry {
    std::array<int32_t, IdCount - 1> rest;
    int32_t id;
  };
  // A block of one or two cache lines; a hexahedral mesh has three edges and
  // three faces per vertex.
  static constexpr int32_t EntriesPerBlock = 7;
  struct Block {
    int32_t count = 0;
    int32_t next = NoId;  // the block where the vertex's records continue
    Entry entries[EntriesPerBlock];
  };

  // Member by member: a comparison of arrays becomes a call to memcmp.
  static bool SameRest(const Entry& entry, const Key& key) {
    for (size_t i = 1; i < IdCount; ++i)
      if (entry.rest[i - 1] != key[i]) return false;
    return true;
  }

  LargeArray<Block> blocks_;  // vertex id -> its first block; further blocks after those
};

using EdgeKey = RecordIndex<2>::Key;  // the two vertex ids, ascending
using FaceKey = RecordIndex<4>::Key;  // the four vertex ids, ascending

EdgeKey EdgeKeyOf(const HexElement& element, int k) {
  const int32_t first = element.vertexIds[HexEdgeTable[k][0]];
  const int32_t second = element.vertexIds[HexEdgeTable[k][1]];
  return {std::min(first, second), std::max(first, second)};
}

FaceKey FaceKeyOf(const HexElement& element, int f) {
  FaceKey key;
  for (int i = 0; i < 4; ++i) key[static_cast<size_t>(i)] = element.vertexIds[HexFaceVertexTable[f][i]];
  // Without a branch: without locality in the numbering a test goes either
  // way, and each wrong guess costs more than this arithmetic.
  auto order = [&](size_t i, size_t j) {
    const int64_t difference = int64_t{key[j]} - key[i];
    const int64_t downward = difference & (difference >> 63);  // the difference when negative, else 0
    key[i] = static_cast<int32_t>(key[i] + downward);
    key[j] = static_cast<int32_t>(key[j] - downward);
  };
  order(0, 1), order(2, 3), order(0, 2), order(1, 3), order(1, 2);
  return key;
}

// Smaller elements that share a vertex with the element, in order of discovery.
void CollectNeighbours(const HexMesh& mesh, int32_t elementId, std::vector<int32_t>& neighbours) {
  neighbours.clear();
  for (int32_t vertexId : mesh.elements[static_cast<size_t>(elementId)].vertexIds) {
    for (int32_t other : mesh.vertices[static_cast<size_t>(vertexId)].elementsAround) {
      if (other < elementId && std::find(neighbours.begin(), neighbours.end(), other) == neighbours.end())
        neighbours.push_back(other);
    }
  }
}

// The first record equal to the candidate in the neighbours' slots, in slot order.
template <typename Records, typename Record, typename Equals, size_t SlotCount>
int32_t SearchNeighbourSlots(const HexMesh& mesh, const std::vector<int32_t>& neighbours,
                             std::array<int32_t, SlotCount> HexElement::*slots, const Records& records,
                             const Record& candidate, Equals equals) {
  for (int32_t neighbour : neighbours) {
    for (int32_t id : mesh.elements[static_cast<size_t>(neighbour)].*slots)
      if (equals(records[static_cast<size_t>(id)], candidate)) return id;
  }
  return NoId;
}

// One pass over the elements in id order creates the edges and faces and
// fills every adjacency list. Each list is appended to in the order of its
// ids (elements in id order, records as they are created), so all lists come
// out ascending.
class ElementPass {
 public:
  explicit ElementPass(HexMesh& mesh)
      : mesh_(mesh),
        edgeIndex_(mesh.vertices.size()),
        faceIndex_(mesh.vertices.size()) {}

  void Run() {
    const size_t elementCount = mesh_.elements.size();
    for (size_t a = 0; a < elementCount; ++a) {
      if (a + PrefetchDistance < elementCount) PrefetchIndexAndVertices(mesh_.elements[a + PrefetchDistance]);
      if (a + PrefetchDistance / 2 < elementCount) PrefetchKnownRecords(mesh_.elements[a + PrefetchDistance / 2]);
      ConnectElement(static_cast<int32_t>(a));
    }
  }

 private:
  void PrefetchIndexAndVertices(const HexElement& element) const {
    for (int32_t vertexId : element.vertexIds) {
      PrefetchRecord(mesh_.vertices[static_cast<size_t>(vertexId)]);
      edgeIndex_.PrefetchBlock(vertexId);
      faceIndex_.PrefetchBlock(vertexId);
    }
  }

  // The records that already exist by now are most of those the element will
  // find; its adjacency appends reach them.
  void PrefetchKnownRecords(const HexElement& element) const {
    for (int k = 0; k < 12; ++k)
      if (const int32_t id = edgeIndex_.AnyRecord(EdgeKeyOf(element, k)); id != NoId)
        PrefetchRecord(mesh_.edges[static_cast<size_t>(id)]);
    for (int f = 0; f < 6; ++f)
      if (const int32_t id = faceIndex_.AnyRecord(FaceKeyOf(element, f)); id != NoId)
        PrefetchRecord(mesh_.faces[static_cast<size_t>(id)]);
  }

  void ConnectElement(int32_t a) {
    HexElement& element = mesh_.elements[static_cast<size_t>(a)];
    const auto edgeLimit = static_cast<int32_t>(mesh_.edges.size());
    const auto faceLimit = static_cast<int32_t>(mesh_.faces.size());
    neighboursKnown_ = false;
    for (int32_t vertexId : element.vertexIds) Vertex(vertexId).elementsAround.push_back(a);

    for (int k = 0; k < 12; ++k) {
      const EdgeKey key = EdgeKeyOf(element, k);
      MeshEdge candidate;
      candidate.vertexIds = {element.vertexIds[HexEdgeTable[k][0]], element.vertexIds[HexEdgeTable[k][1]]};
      const auto match = edgeIndex_.Find(key, edgeLimit);
      int32_t id = match.oldest;
      if (match.count > 1)
        id = SearchNeighbourSlots(mesh_, Neighbours(a), &HexElement::edgeIds, mesh_.edges, candidate, MeshEdgeEquals);
      if (id == NoId) {
        id = static_cast<int32_t>(mesh_.edges.size());
        for (int32_t vertexId : candidate.vertexIds) Vertex(vertexId).edgesAround.push_back(id);
        mesh_.edges.push_back(std::move(candidate));
        edgeIndex_.Add(id, key);
      }
      element.edgeIds[static_cast<size_t>(k)] = id;
      mesh_.edges[static_cast<size_t>(id)].elementsAround.push_back(a);
    }

    for (int f = 0; f < 6; ++f) {
      const FaceKey key = FaceKeyOf(element, f);
      MeshFace candidate;
      for (int i = 0; i < 4; ++i) {
        candidate.vertexIds[static_cast<size_t>(i)] = element.vertexIds[HexFaceVertexTable[f][i]];
        candidate.edgeIds[static_cast<size_t>(i)] = element.edgeIds[HexFaceEdgeTable[f][i]];
      }
      const auto match = faceIndex_.Find(key, faceLimit);
      int32_t id = match.oldest;
      if (match.count > 1)
        id = SearchNeighbourSlots(mesh_, Neighbours(a), &HexElement::faceIds, mesh_.faces, candidate, MeshFaceEquals);
      if (id == NoId) {
        id = static_cast<int32_t>(mesh_.faces.size());
        for (int32_t vertexId : candidate.vertexIds) Vertex(vertexId).facesAround.push_back(id);
        for (int32_t edgeId : candidate.edgeIds) mesh_.edges[static_cast<size_t>(edgeId)].facesAround.push_back(id);
        mesh_.faces.push_back(std::move(candidate));
        faceIndex_.Add(id, key);
      }
      element.faceIds[static_cast<size_t>(f)] = id;
      mesh_.faces[static_cast<size_t>(id)].elementsAround.push_back(a);
    }
  }

  MeshVertex& Vertex(int32_t id) { return mesh_.vertices[static_cast<size_t>(id)]; }

  const std::vector<int32_t>& Neighbours(int32_t a) {
    if (!neighboursKnown_) CollectNeighbours(mesh_, a, neighbours_);
    neighboursKnown_ = true;
    return neighbours_;
  }

  HexMesh& mesh_;
  RecordIndex<2> edgeIndex_;
  RecordIndex<4> faceIndex_;
  std::vector<int32_t> neighbours_;
  bool neighboursKnown_ = false;
};

}  // namespace

void BuildInitialEdges(HexMesh& mesh) {
  PrintProgressLine("Inside of the function ----> BuildInitialEdges");
  mesh.edges.clear();
  mesh.faces.clear();
  // Upper bounds; pages never written are never made resident, and the
  // arrays then never move while they grow.
  mesh.edges.reserve(12 * mesh.elements.size());
  mesh.faces.reserve(6 * mesh.elements.size());

  ElementPass(mesh).Run();
}

void InitialConnect(HexMesh& mesh) {
  PrintProgressLine("Inside of the function ----> InitialConnect");
  mesh.edges.clear();
  mesh.faces.clear();
  BuildInitialEdges(mesh);
  PrintProgressLine("Done with the function ----> BuildInitialEdges");
  for (MeshFace& face : mesh.faces) {
    if (face.elementsAround.size() != 1) continue;
    face.boundaryMark = BoundaryMark::Boundary;
    for (int32_t vertexId : face.vertexIds) mesh.vertices[static_cast<size_t>(vertexId)].boundaryMark = BoundaryMark::Boundary;
    for (int32_t edgeId : face.edgeIds) mesh.edges[static_cast<size_t>(edgeId)].boundaryMark = BoundaryMark::Boundary;
  }
}
